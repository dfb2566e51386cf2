// What the program's user may run, and the last-manager rule under concurrent sessions.
#include "DbFixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QThread>
#include <atomic>
#include <mysqld_error.h>
#include <thread>

using namespace DbFixture;

namespace {

// The procedure names of the contract's call texts, in lower case.
QSet<QString> ProcedimentosDoContrato() {
    QSet<QString> nomes;
    QFile f(QStringLiteral(VAREKO_FONTES "/tests/db/contract/call_texts.txt"));
    if (!f.open(QIODevice::ReadOnly)) return nomes;
    for (const QByteArray &linha : f.readAll().split('\n')) {
        const QString t = QString::fromUtf8(linha).simplified();
        if (!t.isEmpty()) nomes << t.section(u' ', 1).section(u'(', 0, 0).trimmed().toLower();
    }
    return nomes;
}

} // namespace

class TstDbProtecao : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_protecao");
    std::unique_ptr<TConexao> Conn, Adm;

    // The error number of running `sql` as the program's user (0 when it runs).
    unsigned ErroComoPrograma(const QString &sql) {
        try {
            Executar(*Conn, sql);
            return 0;
        } catch (const EBancoDados &e) {
            return e.Codigo;
        }
    }

    QSet<QString> ProcedimentosConcedidos() {
        TQuery q(*Adm);
        q.SetSQL(QStringLiteral("SELECT LOWER(Routine_name) AS Nome FROM mysql.procs_priv "
                                "WHERE Db = '%1' AND User = 'lumetra' AND Host = 'localhost' "
                                "AND Routine_type = 'PROCEDURE' AND Proc_priv = 'Execute'")
                     .arg(Banco));
        q.Open();
        QSet<QString> nomes;
        for (int i = 0; i < q.Resultado().RecordCount(); ++i)
            nomes << q.Resultado().Campo(i, QStringLiteral("Nome")).AsString();
        return nomes;
    }

    void AlterarUsuario(TConexao &c, int codigo, const QString &nome, bool gerente) {
        Gateway::Executar(c, TextoChamada(QStringLiteral("SP_AlterarUsuario")), [&](TQuery &q) {
            q.ParamByName(QStringLiteral("Nome")).SetAsString(nome);
            q.ParamByName(QStringLiteral("Senha")).Clear();
            q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(codigo);
            q.ParamByName(QStringLiteral("Gerente")).SetAsInteger(gerente ? 1 : 0);
            q.ParamByName(QStringLiteral("TCaixa")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
            q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
        });
    }

private slots:
    void initTestCase() {
        Conn = std::make_unique<TConexao>();
        Adm = std::make_unique<TConexao>();
        const QString erro = Abrir(Banco, *Conn, *Adm);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    // The internal helpers skip the code-and-CNPJ check of the public procedures: the program's user
    // must not reach them, nor the functions.
    void helpersRefusedToProgramUser_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("sp_ResolverCodBarras")
            << QStringLiteral("CALL sp_ResolverCodBarras(2, '7890000000017', @p, @f, @d, @e)");
        QTest::newRow("sp_TravarCaixaAberto") << QStringLiteral("CALL sp_TravarCaixaAberto(1, 1, @m)");
        QTest::newRow("sp_ValidarEmpresa")
            << QStringLiteral("CALL sp_ValidarEmpresa(1, '11.222.333/0001-81')");
        QTest::newRow("sp_GarantirGerente") << QStringLiteral("CALL sp_GarantirGerente(1, 0)");
        QTest::newRow("fn_HashSenha") << QStringLiteral("SELECT fn_HashSenha('x')");
    }
    void helpersRefusedToProgramUser() {
        QFETCH(QString, sql);
        QCOMPARE(ErroComoPrograma(sql), static_cast<unsigned>(ER_PROCACCESS_DENIED_ERROR));
    }

    // Exactly the procedures the program calls (and the test procedures of db/test): a helper added
    // without COMMENT 'interno', or a public procedure missing from the contract, shows up here.
    void grantsMatchContract() {
        QSet<QString> esperados = ProcedimentosDoContrato();
        QCOMPARE(esperados.size(), 85);
        const QSet<QString> concedidos = ProcedimentosConcedidos();
        QSet<QString> testes;
        for (const QString &n : concedidos)
            if (n.startsWith(QStringLiteral("sp_teste"))) testes << n;
        QVERIFY(!testes.isEmpty());
        esperados += testes;
        QStringList sobram(QStringList((concedidos - esperados).values())),
            faltam((esperados - concedidos).values());
        sobram.sort();
        faltam.sort();
        QVERIFY2(
            sobram.isEmpty(),
            qPrintable(QStringLiteral("fora do contrato (marque COMMENT 'interno'?): ") + sobram.join(u' ')));
        QVERIFY2(faltam.isEmpty(), qPrintable(QStringLiteral("sem EXECUTE: ") + faltam.join(u' ')));
        QCOMPARE(
            Escalar(*Adm, QStringLiteral("SELECT COUNT(*) FROM mysql.db WHERE User = 'lumetra' AND Db = '%1'")
                              .arg(Banco))
                .toInt(),
            0);
    }

    // An installation made by an earlier version (EXECUTE on the whole schema) is narrowed by the next
    // set-up, and a procedure that became internal loses its grant.
    void repeatedSetUpNarrowsGrants() {
        for (const char *h : {"localhost", "%"}) {
            Executar(
                *Adm,
                QStringLiteral("GRANT EXECUTE ON `%1`.* TO 'lumetra'@'%2'").arg(Banco, QLatin1String(h)));
            Executar(*Adm,
                     QStringLiteral("GRANT EXECUTE ON PROCEDURE `%1`.`sp_TravarUsuario` TO 'lumetra'@'%2'")
                         .arg(Banco, QLatin1String(h)));
        }
        Conn->Conectar(); // schema grants are read at connection
        QCOMPARE(ErroComoPrograma(QStringLiteral("CALL sp_ValidarEmpresa(1, '11.222.333/0001-81')")), 0u);
        QString erro;
        QVERIFY2(AplicarBanco(Banco, &erro), qPrintable(erro));
        Conn->Conectar();
        QCOMPARE(ErroComoPrograma(QStringLiteral("CALL sp_ValidarEmpresa(1, '11.222.333/0001-81')")),
                 static_cast<unsigned>(ER_PROCACCESS_DENIED_ERROR));
        QCOMPARE(ErroComoPrograma(QStringLiteral("CALL sp_TravarUsuario(1, 1)")),
                 static_cast<unsigned>(ER_PROCACCESS_DENIED_ERROR));
        QVERIFY(!ProcedimentosConcedidos().contains(QStringLiteral("sp_travarusuario")));
        grantsMatchContract();
        QVERIFY(Gateway::TentarExecutar(*Conn, QStringLiteral("Call SP_TesteVazio"), nullptr));
    }

    // Two sessions demote the company's last two managers at the same moment: the second must wait
    // for the first and then be refused, leaving one manager.
    void lastManagerHoldsUnderConcurrency() {
        Gateway::Executar(*Conn, TextoChamada(QStringLiteral("SP_InserirUsuario")), [](TQuery &q) {
            q.ParamByName(QStringLiteral("Nome")).SetAsString(QStringLiteral("gerente2"));
            q.ParamByName(QStringLiteral("Senha")).SetAsString(QStringLiteral("g2"));
            q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("Gerente")).SetAsInteger(1);
            q.ParamByName(QStringLiteral("TCaixa")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(Empresa1);
            q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(Cnpj1));
        });
        const QString contar =
            QStringLiteral("SELECT COUNT(*) FROM Usuario WHERE CodEmpresa = 1 AND Ativo = 1 AND Gerente = 1");
        QCOMPARE(Escalar(*Adm, contar).toInt(), 2);
        const int segundo =
            Escalar(*Adm, QStringLiteral("SELECT Codigo FROM Usuario WHERE Nome = 'gerente2'")).toInt();

        // The first session demotes "gerente" inside its transaction and holds it open.
        Conn->StartTransaction();
        AlterarUsuario(*Conn, 1, QStringLiteral("gerente"), false);

        // The second one demotes "gerente2" from another thread.
        std::atomic<bool> terminou{false};
        QString erroSegunda;
        std::thread segunda([&] {
            TConexao c;
            c.Configurar(Lumetra(Banco));
            try {
                AlterarUsuario(c, segundo, QStringLiteral("gerente2"), false);
            } catch (const EBancoDados &e) {
                erroSegunda = e.Mensagem();
            }
            terminou = true;
        });
        // It must be held inside its call (waiting for the first one's locks), not done.
        bool esperando = false;
        for (QDeadlineTimer prazo(10000); !prazo.hasExpired() && !terminou && !esperando; QThread::msleep(20))
            esperando =
                Escalar(*Adm, QStringLiteral(
                                  "SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                  "WHERE ID <> CONNECTION_ID() AND COMMAND = 'Execute' AND TIME_MS > 500"))
                    .toInt() > 0;
        Conn->Commit();
        segunda.join();
        QVERIFY2(esperando, qPrintable(QStringLiteral("the second demotion did not wait for the first: ") +
                                       erroSegunda));
        QCOMPARE(erroSegunda, QStringLiteral("A empresa precisa de ao menos um usuário gerente."));
        QCOMPARE(Escalar(*Adm, contar).toInt(), 1);
        QCOMPARE(Escalar(*Adm, QStringLiteral("SELECT Gerente FROM Usuario WHERE Codigo = %1").arg(segundo))
                     .toInt(),
                 1);
    }
};

QTEST_GUILESS_MAIN(TstDbProtecao)
#include "tst_db_protecao.moc"
