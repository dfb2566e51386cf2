// The "Configuração Fiscal" screen driven as a manager would: filled, saved and opened again; the
// municipality offered from the company's CEP; a refusal told in the database's words; the CSC
// token and the certificate's password never in the database and enciphered in the settings file.
#include "DbFixture.h"
#include "ServidorHttpTeste.h"
#include "TesteFotos.h"
#include "TesteMensagens.h"
#include "TesteSessao.h"
#include "UConfiguracaoFiscal.h"
#include "UTelas.h"
#include "UTelasFiscal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace DbFixture;

class TstTelaConfiguracaoFiscal : public QObject {
    Q_OBJECT
    std::unique_ptr<TSessaoTeste> Sessao;
    TConexao Adm;
    QTemporaryDir Pasta;
    QString Certificado;

    template <class T = QLineEdit> static T *Controle(QWidget &tela, const char *nome) {
        T *c = tela.findChild<T *>(QLatin1String(nome));
        if (!c) qFatal("no control %s", nome);
        return c;
    }
    static void Digitar(QWidget &tela, const char *campo, const QString &texto) {
        QLineEdit *e = Controle(tela, campo);
        e->clear();
        QTest::keyClicks(e, texto);
    }
    static void Clicar(QWidget &tela, const char *botao) {
        QTest::mouseClick(Controle<QPushButton>(tela, botao), Qt::LeftButton);
    }
    QVariant Sql(const QString &sql) { return Escalar(Adm, sql); }
    // Every text column of every table of the database that holds `texto`, as "Table.Column".
    QStringList NoBanco(const QString &texto) {
        TQuery q(Adm);
        q.SetSQL(QStringLiteral(
            "SELECT TABLE_NAME AS Tabela, COLUMN_NAME AS Coluna FROM information_schema.COLUMNS "
            "WHERE TABLE_SCHEMA = DATABASE() AND DATA_TYPE IN ('char', 'varchar', 'tinytext', "
            "'text', 'mediumtext', 'longtext')"));
        q.Open();
        QStringList achados;
        const TMemTable &t = q.Resultado();
        for (int i = 0; i < t.RecordCount(); ++i) {
            const QString tabela = t.Campo(i, QStringLiteral("Tabela")).AsString();
            const QString coluna = t.Campo(i, QStringLiteral("Coluna")).AsString();
            if (Sql(QStringLiteral("SELECT COUNT(*) FROM `%1` WHERE INSTR(`%2`, '%3') > 0")
                        .arg(tabela, coluna, texto))
                    .toInt() > 0)
                achados << tabela + u'.' + coluna;
        }
        return achados;
    }
    QByteArray Arquivo() {
        QFile f(Pasta.filePath(QStringLiteral("vareko.conf")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        QVERIFY(Pasta.isValid());
        // this till's settings file: the user's, in a folder of the test's own
        qputenv("VAREKO_CONFIG", Pasta.filePath(QStringLiteral("vareko.conf")).toUtf8());
        Sessao = std::make_unique<TSessaoTeste>(QStringLiteral("vareko_t_tela_conf_fiscal"));
        QVERIFY2(Sessao->Erro.isEmpty(), qPrintable(Sessao->Erro));
        Adm.Configurar(Admin(QStringLiteral("vareko_t_tela_conf_fiscal")));
        Adm.Conectar();
        RegistrarTelasFiscal();
        Certificado = Pasta.filePath(QStringLiteral("loja.pfx"));
        QFile f(Certificado);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("não é um PKCS#12 de verdade; a tela só confere que o arquivo existe");
    }

    void registeredAndOpensOffByDefault() {
        QVERIFY(Telas::Existe(QStringLiteral("TFrmConfiguracaoFiscal")));
        TGravadorMensagens g;
        TFrmConfiguracaoFiscal tela;
        tela.resize(1024, 768);
        tela.show();
        QVERIFY(!Controle<QCheckBox>(tela, "ChkAtivo")->isChecked());
        QCOMPARE(Controle<QComboBox>(tela, "CbxAmbiente")->currentText(),
                 QStringLiteral("2 - Homologação (testes, sem valor fiscal)"));
        QCOMPARE(Controle(tela, "EdtSerie")->text(), QStringLiteral("1"));
        QCOMPARE(Controle(tela, "EdtProximo")->text(), QStringLiteral("1"));
        QCOMPARE(Controle(tela, "EdtCsc")->echoMode(), QLineEdit::Password);
        QCOMPARE(Controle(tela, "EdtSenhaCertificado")->echoMode(), QLineEdit::Password);
        // the times the state allows, by default 24 hours and 30 minutes, within their bounds
        auto *contingencia = Controle<QSpinBox>(tela, "SpnPrazoContingencia");
        auto *cancelamento = Controle<QSpinBox>(tela, "SpnPrazoCancelamento");
        QCOMPARE(contingencia->value(), 24);
        QCOMPARE(cancelamento->value(), 30);
        QCOMPARE(std::pair(contingencia->minimum(), contingencia->maximum()), std::pair(1, 168));
        QCOMPARE(std::pair(cancelamento->minimum(), cancelamento->maximum()), std::pair(1, 10080));
        QVERIFY(g->Vistas.isEmpty());
        Fotos::Salvar(&tela, QStringLiteral("configuracao_fiscal_vazia"));
    }

    // The municipality from the company's CEP (13010-130, Campinas) through the postal-code service.
    void municipalityFromTheCompanysCep() {
        TGravadorMensagens g;
        TServidorHttpTeste servidor;
        servidor.Respostas["/ws/13010130/json/"] = {
            200, QByteArray(R"({"cep":"13010-130","localidade":"Campinas","uf":"SP","ibge":"3509502"})")};
        DM->Configuracao.BaseCep = servidor.Base();
        TFrmConfiguracaoFiscal tela;
        tela.show();
        Clicar(tela, "BtnMunicipio");
        QCOMPARE(Controle(tela, "EdtCodigoMunicipio")->text(), QStringLiteral("3509502"));
        QVERIFY(g->Vistas.isEmpty());
        // no code in the answer: told, the field keeps what it shows
        servidor.Respostas["/ws/13010130/json/"] = {200,
                                                    QByteArray(R"({"localidade":"Campinas","uf":"SP"})")};
        Clicar(tela, "BtnMunicipio");
        QCOMPARE(Controle(tela, "EdtCodigoMunicipio")->text(), QStringLiteral("3509502"));
        QCOMPARE(g->Textos(),
                 QStringList{QStringLiteral(
                     "Não foi possível obter o código do município pelo CEP da empresa (13010-130).")});
    }

    void filledSavedAndShownAgain() {
        TGravadorMensagens g;
        const QString csc = QStringLiteral("TOKEN-CSC-0123456789"), senha = QStringLiteral("senha-do-pfx");
        {
            TFrmConfiguracaoFiscal tela;
            tela.resize(1024, 768);
            tela.show();
            Controle<QCheckBox>(tela, "ChkAtivo")->setChecked(true);
            Digitar(tela, "EdtIe", QStringLiteral("244.003.550.117"));
            Controle<QComboBox>(tela, "CbxCrt")->setCurrentIndex(2);
            Digitar(tela, "EdtCodigoMunicipio", QStringLiteral("3509502"));
            Digitar(tela, "EdtSerie", QStringLiteral("2"));
            Digitar(tela, "EdtProximo", QStringLiteral("150"));
            Controle<QComboBox>(tela, "CbxAmbiente")->setCurrentIndex(1);
            Digitar(tela, "EdtIdCsc", QStringLiteral("000002"));
            Digitar(tela, "EdtCsc", csc);
            Digitar(tela, "EdtUrlConsulta", QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode"));
            Digitar(tela, "EdtUrlChave", QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta"));
            Digitar(tela, "EdtUrlAutorizacao",
                    QStringLiteral("https://nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx"));
            Digitar(tela, "EdtUrlStatusServico",
                    QStringLiteral("https://nfce.fazenda.sp.gov.br/ws/NFeStatusServico4.asmx"));
            Controle<QSpinBox>(tela, "SpnTempoAutorizacao")->setValue(8);
            // typed as a manager would: all selected, the new value, Tab
            for (const auto &[campo, valor] :
                 {std::pair("SpnPrazoContingencia", "48"), std::pair("SpnPrazoCancelamento", "1440")}) {
                auto *spin = Controle<QSpinBox>(tela, campo);
                spin->setFocus();
                spin->selectAll();
                QTest::keyClicks(spin, QString::fromLatin1(valor));
                QTest::keyClick(spin, Qt::Key_Tab);
            }
            Digitar(tela, "EdtCertificado", Certificado);
            // on without the certificate's password: refused before anything is stored
            Clicar(tela, "BtnSalvar");
            QCOMPARE(g->Textos(),
                     QStringList{QStringLiteral(
                         "Para ativar a emissão informe o certificado, a senha do certificado e o CSC.")});
            QCOMPARE(Sql(QStringLiteral("SELECT COUNT(*) FROM ConfiguracaoFiscal")).toInt(), 0);
            Digitar(tela, "EdtSenhaCertificado", senha);
            Fotos::Salvar(&tela, QStringLiteral("configuracao_fiscal_preenchida"));
            Clicar(tela, "BtnSalvar");
            QCOMPARE(g->Textos().last(), QStringLiteral("Configuração fiscal gravada."));
            // the secrets leave the screen once saved
            QVERIFY(Controle(tela, "EdtCsc")->text().isEmpty());
            QVERIFY(!Controle(tela, "EdtCsc")->placeholderText().isEmpty());
        }
        QCOMPARE(Sql(QStringLiteral(
                         "SELECT CONCAT_WS('|', Ativo, Ie, Crt, CodigoMunicipio, Serie, Ambiente, IdCsc, "
                         "TempoAutorizacao, PrazoContingencia, PrazoCancelamento) "
                         "FROM ConfiguracaoFiscal WHERE CodEmpresa = 1"))
                     .toString(),
                 QStringLiteral("1|244003550117|3|3509502|2|1|000002|8|48|1440"));
        QCOMPARE(Sql(QStringLiteral("SELECT Proximo FROM NumeracaoNfce WHERE CodEmpresa = 1 AND Serie = 2"))
                     .toInt(),
                 150);

        // the secrets: nowhere in the database, enciphered in this till's file
        for (const QString &segredo : {csc, senha}) {
            QCOMPARE(NoBanco(segredo), QStringList());
            QVERIFY(!Arquivo().contains(segredo.toUtf8()));
        }
        QCOMPARE(NoBanco(QStringLiteral("3509502")),
                 QStringList{QStringLiteral("ConfiguracaoFiscal.CodigoMunicipio")});
        const QSettings arquivo(Pasta.filePath(QStringLiteral("vareko.conf")), QSettings::IniFormat);
        QVERIFY(arquivo.value(QStringLiteral("Fiscal/Csc")).toString().startsWith(QStringLiteral("v1:")));
        QVERIFY(arquivo.value(QStringLiteral("Fiscal/SenhaCertificado"))
                    .toString()
                    .startsWith(QStringLiteral("v1:")));
        QCOMPARE(DM->Configuracao.Csc(), csc);
        QCOMPARE(DM->Configuracao.SenhaCertificado(), senha);
        QCOMPARE(DM->Configuracao.Certificado, Certificado);

        // opened again: what was saved, the secrets kept but not shown
        TFrmConfiguracaoFiscal tela;
        tela.resize(1024, 768);
        tela.show();
        QVERIFY(Controle<QCheckBox>(tela, "ChkAtivo")->isChecked());
        QCOMPARE(Controle(tela, "EdtIe")->text(), QStringLiteral("244003550117"));
        QCOMPARE(Controle<QComboBox>(tela, "CbxCrt")->currentIndex(), 2);
        QCOMPARE(Controle(tela, "EdtCodigoMunicipio")->text(), QStringLiteral("3509502"));
        QCOMPARE(Controle(tela, "EdtSerie")->text(), QStringLiteral("2"));
        QCOMPARE(Controle(tela, "EdtProximo")->text(), QStringLiteral("150"));
        QCOMPARE(Controle<QComboBox>(tela, "CbxAmbiente")->currentIndex(), 1);
        QCOMPARE(Controle(tela, "EdtIdCsc")->text(), QStringLiteral("000002"));
        QCOMPARE(Controle(tela, "EdtUrlChave")->text(),
                 QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta"));
        QCOMPARE(Controle(tela, "EdtCertificado")->text(), Certificado);
        QCOMPARE(Controle(tela, "EdtUrlAutorizacao")->text(),
                 QStringLiteral("https://nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx"));
        QCOMPARE(Controle(tela, "EdtUrlStatusServico")->text(),
                 QStringLiteral("https://nfce.fazenda.sp.gov.br/ws/NFeStatusServico4.asmx"));
        QVERIFY(Controle(tela, "EdtUrlEvento")->text().isEmpty());
        QCOMPARE(Controle<QSpinBox>(tela, "SpnTempoAutorizacao")->value(), 8);
        QCOMPARE(Controle<QSpinBox>(tela, "SpnPrazoContingencia")->value(), 48);
        QCOMPARE(Controle<QSpinBox>(tela, "SpnPrazoCancelamento")->value(), 1440);
        QVERIFY(Controle(tela, "EdtCsc")->text().isEmpty());
        QVERIFY(Controle(tela, "EdtSenhaCertificado")->text().isEmpty());
        Fotos::Salvar(&tela, QStringLiteral("configuracao_fiscal_reaberta"));

        // saved again with the secrets left blank: they are kept
        Digitar(tela, "EdtProximo", QStringLiteral("151"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos().last(), QStringLiteral("Configuração fiscal gravada."));
        QCOMPARE(DM->Configuracao.Csc(), csc);
        QCOMPARE(DM->Configuracao.SenhaCertificado(), senha);
    }

    // The database's refusal reaches the manager in its own words; a certificate that is not there
    // is refused by the screen.
    void refusalsTold() {
        TGravadorMensagens g;
        TFrmConfiguracaoFiscal tela;
        tela.show();
        Digitar(tela, "EdtCodigoMunicipio", QStringLiteral("35095"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos().last(), QStringLiteral("Código do município inválido: são 7 dígitos (IBGE)."));
        Digitar(tela, "EdtCodigoMunicipio", QStringLiteral("3509502"));
        // a service the client would reach in the clear
        Digitar(tela, "EdtUrlEvento",
                QStringLiteral("http://nfce.fazenda.sp.gov.br/ws/NFeRecepcaoEvento4.asmx"));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos().last(),
                 QStringLiteral("Endereço de serviço da SEFAZ inválido: use https:// (ou deixe em branco)."));
        Digitar(tela, "EdtUrlEvento", QString());
        Digitar(tela, "EdtCertificado", Pasta.filePath(QStringLiteral("nao-existe.pfx")));
        Clicar(tela, "BtnSalvar");
        QCOMPARE(g->Textos().last(),
                 QStringLiteral("O arquivo do certificado não existe ou não pode ser lido."));
        QCOMPARE(Sql(QStringLiteral("SELECT Proximo FROM NumeracaoNfce WHERE CodEmpresa = 1 AND Serie = 2"))
                     .toInt(),
                 151);
    }

    // The times the state allows, out of their bounds (the spin boxes keep the screen inside them):
    // refused by the database in its words, nothing changed; the bounds themselves are taken.
    void deadlinesOutOfBoundsRefused_data() {
        QTest::addColumn<int>("contingencia");
        QTest::addColumn<int>("cancelamento");
        QTest::addColumn<QString>("recusa");
        const QString horas =
            QStringLiteral("Prazo para transmitir as notas em contingência inválido: de 1 a 168 horas.");
        const QString minutos =
            QStringLiteral("Prazo para cancelar uma nota inválido: de 1 a 10080 minutos.");
        QTest::newRow("contingência 0 h") << 0 << 30 << horas;
        QTest::newRow("contingência 169 h") << 169 << 30 << horas;
        QTest::newRow("cancelamento 0 min") << 24 << 0 << minutos;
        QTest::newRow("cancelamento 10081 min") << 24 << 10081 << minutos;
        QTest::newRow("os limites") << 168 << 10080 << QString();
        QTest::newRow("o mínimo") << 1 << 1 << QString();
    }
    void deadlinesOutOfBoundsRefused() {
        QFETCH(int, contingencia);
        QFETCH(int, cancelamento);
        QFETCH(QString, recusa);
        TConfiguracaoFiscalModel m;
        m.CodEmpresa = DM->CodEmpresa();
        m.CodCnpj = DM->CodCnpj();
        QVERIFY(m.Carregar());
        const QString antes = Sql(QStringLiteral("SELECT CONCAT(PrazoContingencia, '|', PrazoCancelamento) "
                                                 "FROM ConfiguracaoFiscal WHERE CodEmpresa = 1"))
                                  .toString();
        m.PrazoContingencia = contingencia;
        m.PrazoCancelamento = cancelamento;
        QCOMPARE(m.Gravar(), recusa.isEmpty());
        QCOMPARE(m.MensagemErro, recusa);
        const QString depois = Sql(QStringLiteral("SELECT CONCAT(PrazoContingencia, '|', PrazoCancelamento) "
                                                  "FROM ConfiguracaoFiscal WHERE CodEmpresa = 1"))
                                   .toString();
        QCOMPARE(depois,
                 recusa.isEmpty() ? QStringLiteral("%1|%2").arg(contingencia).arg(cancelamento) : antes);
    }
};

QTEST_MAIN(TstTelaConfiguracaoFiscal)
#include "tst_tela_configuracao_fiscal.moc"
