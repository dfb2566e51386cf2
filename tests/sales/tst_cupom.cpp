// The receipt lines: the layout line by line and the payment rules.
#include "UCupomVenda.h"
#include "UDataHora.h"
#include "UMemTable.h"

#include <QTest>

namespace {

void Empresa(TMemTable &t, const QString &razao) {
    t.Carregar({{QStringLiteral("RazaoSocial")},
                {QStringLiteral("Endereco")},
                {QStringLiteral("Numero")},
                {QStringLiteral("Cnpj")}},
               {razao, QStringLiteral("Rua das Laranjeiras"), QStringLiteral("245"),
                QStringLiteral("11.222.333/0001-81")});
}

struct TItem {
    QString Codigo, Produto;
    int Quant;
    QString Un;
    double Unitario, Total;
};

void Itens(TMemTable &t, const QList<TItem> &itens) {
    std::vector<QVariant> c;
    for (const TItem &i : itens)
        c.insert(c.end(), {i.Codigo, i.Produto, qlonglong(i.Quant), i.Un,
                           qlonglong(TMoeda::FromDouble(i.Unitario).Raw()),
                           qlonglong(TMoeda::FromDouble(i.Total).Raw())});
    t.Carregar({{QStringLiteral("Codigo")},
                {QStringLiteral("Produto")},
                {QStringLiteral("QuantTela"), TTipoCampo::Inteiro},
                {QStringLiteral("Unidade")},
                {QStringLiteral("ValorUnitario"), TTipoCampo::Moeda},
                {QStringLiteral("Total"), TTipoCampo::Moeda}},
               std::move(c));
}

QString P(const QString &t, int n) {
    return t.leftJustified(n, u' ', true);
}

} // namespace

class TstCupom : public QObject {
    Q_OBJECT
    TMemTable Emp, Its;

    QStringList Montar(double dinheiro, double debito, double troco,
                       const QString &razao = QStringLiteral("Mercadinho Bom Preço"), double credito = 0,
                       double pix = 0, double cheque = 0, double outros = 0) {
        Empresa(Emp, razao);
        TValoresCupom v;
        v.CodPedido = 57;
        v.DataHora = DataHora::Encode(2026, 12, 15, 9, 5, 7);
        v.TotalPedido = QStringLiteral("30,00");
        v.Dinheiro = dinheiro;
        v.Debito = debito;
        v.Troco = troco;
        v.Credito = credito;
        v.Pix = pix;
        v.Cheque = cheque;
        v.Outros = outros;
        v.Operador = QStringLiteral("caixa");
        v.NomeCaixa = QStringLiteral("CAIXA 02");
        return CupomVenda::Linhas(Emp, Its, v);
    }

    // The lines between "Valor Total" and "Operador:".
    static QStringList Pagamento(const QStringList &l) {
        const auto achar = [&l](const QString &inicio) {
            for (qsizetype i = 0; i < l.size(); ++i)
                if (l[i].startsWith(inicio)) return i;
            return qsizetype(-1);
        };
        const auto ini = achar(QStringLiteral("Valor Total")) + 1;
        const auto fim = achar(QStringLiteral("Operador:"));
        return l.mid(ini, fim - ini);
    }

private slots:
    void init() {
        Itens(Its, {{QStringLiteral("7891000100066"), QStringLiteral("LEITE UHT INTEGRAL 1L"), 12,
                     QStringLiteral("UN"), 4.29, 51.48},
                    {QStringLiteral("7891000200063"), QStringLiteral("LEITE UHT INTEGRAL 1L CAIXA COM 12"), 1,
                     QStringLiteral("CX"), 1234.5, 1234.5}});
    }

    // Cash 50 for a total of 30: the whole receipt, line by line.
    void cashWithChangeLineByLine() {
        const QStringList l = Montar(50, 0, 20);
        const QString s = QStringLiteral("</linha_simples>");
        const QStringList esperado = {
            QString(),
            QString(),
            QStringLiteral("</zera>"),
            P(QString(14, u' ') + QStringLiteral("Mercadinho Bom Preço"), 48),
            P(QString(12, u' ') + QStringLiteral("Rua das Laranjeiras, 245"), 48),
            P(QString(12, u' ') + QStringLiteral("CNPJ:11.222.333/0001-81"), 48),
            s,
            P(QString(13, u' ') + QStringLiteral("CUPOM SEM VALOR FISCAL"), 48),
            s,
            P(QString(16, u' ') + QStringLiteral("Controle Nº: 57"), 48),
            s,
            P(QString(8, u' ') + QStringLiteral(" Data/Hora: 15/12/2026 09:05:07"), 48),
            s,
            QStringLiteral(" <n>CODIGO    DESCRICAO     QTD UN  VL.UN   VL ITEM</n>"),
            s,
            QStringLiteral("<c>7891000100066  LEITE UHT INTEGRAL 1L12  UN  4,29      51,48    </c>"),
            QStringLiteral("<c>7891000200063  LEITE UHT INTEGRAL 1L1   CX  1.234,50  1.234,50 </c>"),
            s,
            P(QStringLiteral("Total Itens"), 40) + P(QStringLiteral("2"), 10),
            P(QStringLiteral("Valor Total:R$"), 40) + P(QStringLiteral("30,00"), 10),
            P(QStringLiteral("Dinheiro:R$"), 40) + QStringLiteral("50,00"),
            P(QStringLiteral("Troco:R$"), 40) + QStringLiteral("-20,00"),
            P(QStringLiteral("TotalPago:R$"), 40) + QStringLiteral("30,00"),
            P(QStringLiteral("Pagamento:Dinheiro"), 30),
            QStringLiteral("Operador:caixa"),
            QStringLiteral("Caixa: CAIXA 02"),
            s,
            P(QString(13, u' ') + QStringLiteral("Obrigado volte sempre"), 48),
            s,
            QString(),
            QString(),
            QString(),
            QString(),
            QString()};
        QCOMPARE(l.size(), esperado.size());
        for (int i = 0; i < l.size(); ++i)
            QCOMPARE(l[i], esperado[i]);
    }

    void paymentRules_data() {
        QTest::addColumn<QList<double>>("valores"); // dinheiro, debito, troco, credito, pix, cheque, outros
        QTest::addColumn<QStringList>("linhas");
        const auto v = [](const char *rot, const char *val) {
            return P(QString::fromUtf8(rot), 40) + QString::fromUtf8(val);
        };
        QTest::newRow("debit alone: no amount line")
            << QList<double>{0, 30, 0, 0, 0, 0, 0} << QStringList{P(QStringLiteral("Pagamento:Debito"), 30)};
        QTest::newRow("cash 10 + debit 20: rule 1")
            << QList<double>{10, 20, 0, 0, 0, 0, 0}
            << QStringList{v("Dinheiro:R$", "10,00"), v("Debito:R$", "20,00"),
                           P(QStringLiteral("Pagamento:Dinheiro"), 30),
                           P(QStringLiteral("Pagamento:Debito"), 30)};
        QTest::newRow("debit + credit: rule 5, credit to 40")
            << QList<double>{0, 10, 0, 20, 0, 0, 0}
            << QStringList{v("Debito:R$", "10,00"), v("Credito:R$", "20,00"),
                           P(QStringLiteral("Pagamento:Debito"), 30),
                           P(QStringLiteral("Pagamento:Credito"), 40)};
        QTest::newRow("pix + outros: rule 10")
            << QList<double>{0, 0, 0, 0, 10, 0, 20}
            << QStringList{v("Pix:R$", "10,00"), v("Outros:R$", "20,00"),
                           P(QStringLiteral("Pagamento:Pix"), 30), P(QStringLiteral("Pagamento:Outros"), 30)};
        QTest::newRow("three means: the first rule that matches")
            << QList<double>{5, 0, 0, 10, 15, 0, 0}
            << QStringList{v("Dinheiro:R$", "5,00"), v("Credito:R$", "10,00"),
                           P(QStringLiteral("Pagamento:Dinheiro"), 30),
                           P(QStringLiteral("Pagamento:Credito"), 40)};
        QTest::newRow("cheque + pix: rule 11, one line each in order")
            << QList<double>{0, 0, 0, 0, 10, 20, 0}
            << QStringList{P(QStringLiteral("Pagamento:Pix"), 30), P(QStringLiteral("Pagamento:Cheque"), 40)};
    }
    void paymentRules() {
        QFETCH(QList<double>, valores);
        QFETCH(QStringList, linhas);
        QCOMPARE(Pagamento(Montar(valores[0], valores[1], valores[2], QStringLiteral("X"), valores[3],
                                  valores[4], valores[5], valores[6])),
                 linhas);
    }

    void longTextsAreCut() {
        const QString razao =
            QStringLiteral("Supermercado Irmãos Albuquerque de Souza Comércio Atacadista Ltda");
        QVERIFY(razao.size() > 60);
        const QStringList l = Montar(0, 30, 0, razao);
        QCOMPARE(l[3], razao.left(48));
        // the 35-character description is cut to 21 in its item line
        QVERIFY(l[16].startsWith(QStringLiteral("<c>7891000200063  LEITE UHT INTEGRAL 1L1   CX")));
        QCOMPARE(l[16].size(), 3 + 63 + 4);
    }

    void itemCountIsTheRowCount() {
        Itens(Its, {});
        QVERIFY(Montar(0, 30, 0).contains(P(QStringLiteral("Total Itens"), 40) + P(QStringLiteral("0"), 10)));
    }
};

QTEST_GUILESS_MAIN(TstCupom)
#include "tst_cupom.moc"
