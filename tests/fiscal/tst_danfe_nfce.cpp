// The DANFE NFC-e as the printer receives it: the bytes are decoded back (text lines with their font,
// the QR code's data) and checked for the columns of the paper and the parts the consumer must find.
#include "UDanfeNfce.h"
#include "UImpressora.h"

#include <QTest>

namespace {

struct TImpresso {
    QStringList Linhas;    // the text lines as printed
    QList<int> Larguras;   // the columns each line may use (48, or 64 condensed)
    QList<QByteArray> Qrs; // the data of each QR code
    bool ComandoDesconhecido = false;
};

// Reads the ESC/POS bytes the receipt converter writes back into lines and QR codes.
TImpresso Decodificar(const QByteArray &b) {
    TImpresso r;
    QByteArray atual;
    bool condensado = false;
    int largura = 48;
    auto fecharLinha = [&] {
        r.Linhas << QString::fromLatin1(atual);
        r.Larguras << largura;
        atual.clear();
        largura = condensado ? 64 : 48;
    };
    for (qsizetype i = 0; i < b.size(); ++i) {
        const char c = b[i];
        if (c == '\x1b') {
            const char cmd = b[i + 1];
            if (cmd == '@')
                ++i;
            else if (cmd == 't' || cmd == 'E' || cmd == 'a')
                i += 2;
            else if (cmd == 'M') {
                condensado = b[i + 2] == 1;
                if (atual.isEmpty()) largura = condensado ? 64 : 48;
                i += 2;
            } else
                r.ComandoDesconhecido = true;
        } else if (c == '\x1d' && b.mid(i + 1, 2) == "(k") {
            const int n = static_cast<unsigned char>(b[i + 3]) + 256 * static_cast<unsigned char>(b[i + 4]);
            const QByteArray corpo = b.mid(i + 5, n);
            if (corpo.startsWith("1P0")) r.Qrs << corpo.mid(3);
            i += 4 + n;
        } else if (c == '\n')
            fecharLinha();
        else if (static_cast<unsigned char>(c) < 0x20)
            r.ComandoDesconhecido = true;
        else
            atual.append(c);
    }
    return r;
}

TItemNfce Item(const QString &codigo, const QString &descricao, double qtd, qint64 unitCent, qint64 descCent,
               qint64 tribCent) {
    TItemNfce i;
    i.Codigo = codigo;
    i.Descricao = descricao;
    i.Unidade = QStringLiteral("UN");
    i.Quantidade = qtd;
    i.ValorUnitario = TMoeda::FromCentavos(unitCent);
    i.ValorProduto = TMoeda::FromCentavos(static_cast<qint64>(qtd * unitCent));
    i.Desconto = TMoeda::FromCentavos(descCent);
    i.ValorTributos = TMoeda::FromCentavos(tribCent);
    return i;
}

TDanfeNfce Exemplo() {
    TDanfeNfce d;
    TEmitenteNfce &e = d.Dados.Emitente;
    e.Cnpj = QStringLiteral("11222333000181");
    e.RazaoSocial = QStringLiteral("MERCADINHO BOM PREÇO COMÉRCIO DE ALIMENTOS E UTILIDADES DOMÉSTICAS LTDA");
    e.Ie = QStringLiteral("123456789");
    e.Logradouro = QStringLiteral("RUA DAS FLORES");
    e.Numero = QStringLiteral("100");
    e.Bairro = QStringLiteral("CENTRO");
    e.Municipio = QStringLiteral("GOIÂNIA");
    e.Uf = QStringLiteral("GO");
    d.Dados.Serie = 1;
    d.Dados.Numero = 123;
    d.Dados.Emissao = QDateTime(QDate(2026, 12, 16), QTime(14, 30, 5));
    d.Dados.Itens << Item(QStringLiteral("7891234567895"), QStringLiteral("ARROZ TIPO 1 5KG"), 2, 2590, 0,
                          700)
                  << Item(QStringLiteral("12"),
                          QStringLiteral("SABÃO EM PÓ MULTIAÇÃO PERFUME PRIMAVERA EMBALAGEM ECONÔMICA CAIXA "
                                         "COM DOZE UNIDADES"),
                          1, 10999, 550, 0)
                  << Item(QStringLiteral("99999999999999"), QStringLiteral("CAIXA LEITE 12X1L"), 12, 499, 0,
                          120);
    d.Dados.Pagamentos << TPagamentoNfce{QStringLiteral("01"), TMoeda::FromCentavos(22000)}
                       << TPagamentoNfce{QStringLiteral("17"), TMoeda::FromCentavos(1000)};
    d.Dados.Troco = TMoeda::FromCentavos(22000 + 1000 - (5180 + 10999 - 550 + 5988));
    d.Chave = QStringLiteral("52261211222333000181650010000001231123456780");
    d.UrlChave = QStringLiteral("www.sefaz.go.gov.br/nfce/consulta");
    d.QrCode = QStringLiteral("https://nfewebhomolog.sefaz.go.gov.br/nfeweb/sites/nfce/danfeNFCe?p=") +
               d.Chave + QStringLiteral("|2|2|1|0A1B2C3D4E5F60718293A4B5C6D7E8F901234567");
    return d;
}

} // namespace

class TstDanfeNfce : public QObject {
    Q_OBJECT
private slots:
    void printedParts_data() {
        QTest::addColumn<int>("tpAmb");
        QTest::addColumn<int>("tpEmis");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("protocolo");
        QTest::addColumn<QStringList>("esperadas");
        QTest::addColumn<QStringList>("ausentes");
        const QString homolog = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR");
        QTest::newRow("homologação, not identified, issued")
            << 2 << 1 << QString() << QString()
            << QStringList{homolog, QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO")}
            << QStringList{QStringLiteral("CONTINGÊNCIA"), QStringLiteral("Protocolo")};
        QTest::newRow("produção, CPF, authorised")
            << 1 << 1 << QStringLiteral("12345678909") << QStringLiteral("152260000012345")
            << QStringList{QStringLiteral("CONSUMIDOR - CPF 123.456.789-09"),
                           QStringLiteral("Protocolo de autorização: 152260000012345")}
            << QStringList{QStringLiteral("HOMOLOGAÇÃO"), QStringLiteral("NÃO IDENTIFICADO")};
        QTest::newRow("produção, CNPJ, contingency")
            << 1 << 9 << QStringLiteral("11222333000181") << QString()
            << QStringList{QStringLiteral("CONSUMIDOR - CNPJ 11.222.333/0001-81"),
                           QStringLiteral("EMITIDA EM CONTINGÊNCIA"),
                           QStringLiteral("Pendente de autorização")}
            << QStringList{QStringLiteral("HOMOLOGAÇÃO"), QStringLiteral("Protocolo")};
    }
    void printedParts() {
        QFETCH(int, tpAmb);
        QFETCH(int, tpEmis);
        QFETCH(QString, documento);
        QFETCH(QString, protocolo);
        QFETCH(QStringList, esperadas);
        QFETCH(QStringList, ausentes);
        TDanfeNfce d = Exemplo();
        d.Dados.TpAmb = tpAmb;
        d.Dados.TpEmis = tpEmis;
        d.Dados.DocumentoConsumidor = documento;
        d.Protocolo = protocolo;
        d.DataAutorizacao = d.Dados.Emissao.addSecs(2);

        // every line fits the paper as it is written: the printer never has to break one
        const QStringList linhas = DanfeNfce::Linhas(d);
        for (QString l : linhas) {
            if (l.startsWith(QStringLiteral("<qrcode>"))) continue;
            const int colunas = l.contains(QStringLiteral("<c>")) ? 64 : 48;
            for (const char *tag : {"</zera>", "<n>", "</n>", "<c>", "</c>"})
                l.remove(QLatin1String(tag));
            l.replace(QStringLiteral("</linha_simples>"), QString(48, u'-'));
            QVERIFY2(l.size() <= colunas, qPrintable(l));
        }
        // printed through the wpc1252 page so that the accents decode as Latin-1
        TConversorEscPos conversor(QStringLiteral("wpc1252"));
        QByteArray bytes = conversor.Inicializar();
        for (const QString &l : linhas)
            bytes += conversor.Linha(l);
        const TImpresso p = Decodificar(bytes);
        QVERIFY(!p.ComandoDesconhecido);
        for (int i = 0; i < p.Linhas.size(); ++i)
            QVERIFY2(p.Linhas[i].size() <= p.Larguras[i], qPrintable(p.Linhas[i]));
        const QString texto = p.Linhas.join(u'\n');
        const QStringList sempre = {QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor"),
                                    QStringLiteral("Eletrônica"),
                                    QStringLiteral("CNPJ: 11.222.333/0001-81 IE: 123456789"),
                                    QStringLiteral("5226 1211 2223 3300 0181 6500 1000 0001 2311 2345 6780"),
                                    QStringLiteral("www.sefaz.go.gov.br/nfce/consulta"),
                                    QStringLiteral("NFC-e nº 000000123 Série 001 16/12/2026 14:30:05"),
                                    // the long description goes on to a second line, nothing of it lost
                                    QStringLiteral("COM DOZE UNIDADES"), QStringLiteral("12 UN x 4,99"),
                                    QStringLiteral("Qtde. total de itens                           3"),
                                    QStringLiteral("Valor total R$                            221,67"),
                                    QStringLiteral("Desconto R$                                 5,50"),
                                    QStringLiteral("Valor a Pagar R$                          216,17"),
                                    QStringLiteral("Dinheiro                                  220,00"),
                                    QStringLiteral("Pagamento Instantâneo (PIX)                10,00"),
                                    QStringLiteral("Troco R$                                   13,83"),
                                    QStringLiteral("Tributos Totais Incidentes (Lei Federal"),
                                    QStringLiteral("12.741/2012): R$ 8,20")};
        for (const QString &e : sempre + esperadas)
            QVERIFY2(texto.contains(e), qPrintable(e));
        for (const QString &a : ausentes)
            QVERIFY2(!texto.contains(a), qPrintable(a));
        QCOMPARE(p.Qrs.size(), 1);
        QCOMPARE(QString::fromLatin1(p.Qrs.constFirst()), d.QrCode);
    }
};

QTEST_GUILESS_MAIN(TstDanfeNfce)
#include "tst_danfe_nfce.moc"
