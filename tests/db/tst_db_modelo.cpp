// A test program's database is a copy of the run's template (tests/db/copiar-modelo.sh). The copy must
// be what applying the scripts gives, grants and owners included: tests passing on a database no
// store could have would prove nothing.
#include "DbFixture.h"

#include <QScopeGuard>
#include <QTest>

using namespace DbFixture;

// Makes two databases, one through the template and one by the scripts, and compares them aspect
// by aspect. initTestCase creates both and opens the administrator's connection that the tests
// share. Comparar asks Aspecto for the same aspect of both, as lists of text lines, and fails at
// the first pair that differs. Because the two databases have different names, a name that shows
// up in a result has to be masked or removed before the lists can be equal.
class TstDbModelo : public QObject {
    Q_OBJECT
    const QString Copia = QStringLiteral("vareko_t_modelo_copia");
    const QString Aplicado = QStringLiteral("vareko_t_modelo_aplicado");
    std::unique_ptr<TConexao> Adm;

    // The rows of `sql`, their columns joined by tabs; "BANCO" stands for the database's name.
    QStringList Linhas(const QString &sql, const QString &banco) {
        TQuery q(*Adm);
        // The replacement covers the whole text and is case-sensitive, so a table or column name
        // holding "BANCO" in capitals would be changed too.
        q.SetSQL(QString(sql).replace(QStringLiteral("BANCO"), banco));
        q.Open();
        const TMemTable &t = q.Resultado();
        QStringList linhas;
        for (int i = 0; i < t.RecordCount(); ++i) {
            QStringList celulas;
            // TCampo takes the column before the row. A null becomes the word NULL, so that it
            // differs from an empty text.
            for (int c = 0; c < t.FieldCount(); ++c)
                celulas << (TCampo(&t, c, i).IsNull() ? QStringLiteral("NULL") : TCampo(&t, c, i).AsString());
            linhas << celulas.join(u'\t');
        }
        return linhas;
    }

    // An account's grants on `banco` (the "_" of a schema-wide grant is escaped), its name as "BANCO".
    QStringList Concessoes(const QString &conta, const QString &banco) {
        // In a schema-wide grant "_" is a wildcard unless escaped: vareko_t_modelo_copia becomes
        // vareko\_t\_modelo\_copia. Table and routine grants carry the plain name, so both
        // spellings are looked for below.
        QString escapado = banco;
        escapado.replace(u'_', QStringLiteral("\\_"));
        QStringList linhas;
        // `g` is a copy because replace() changes it in place. Lines that name neither spelling,
        // such as the account's global USAGE line, are dropped.
        for (QString g : Linhas(QStringLiteral("SHOW GRANTS FOR %1").arg(conta), banco))
            if (g.contains(u'`' + banco + u'`') || g.contains(u'`' + escapado + u'`'))
                linhas << g.replace(u'`' + escapado + u'`', QStringLiteral("`BANCO`"))
                              .replace(u'`' + banco + u'`', QStringLiteral("`BANCO`"));
        // Sorted after the names are masked, so the order in which the server lists the grants
        // does not count as a difference.
        linhas.sort();
        return linhas;
    }

    // Each table's definition (keys, foreign keys, generated columns, AUTO_INCREMENT position) and
    // rows; date and time columns are left out of the rows, filled as they were when it was made.
    QStringList Tabelas(const QString &banco) {
        QStringList linhas =
            Linhas(QStringLiteral("SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME "
                                  "FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = 'BANCO'"),
                   banco);
        const QStringList tabelas =
            Linhas(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                  "TABLE_SCHEMA = 'BANCO' ORDER BY TABLE_NAME"),
                   banco);
        for (const QString &tabela : tabelas) {
            linhas << Linhas(QStringLiteral("SHOW CREATE TABLE `BANCO`.`%1`").arg(tabela), banco);
            // Builds the list of expressions for the rows, such as QUOTE(`Codigo`),QUOTE(`Nome`).
            // QUOTE turns a null into the word NULL without quotes, so CONCAT_WS does not skip it
            // and it stays distinct from the text 'NULL'. A table with nothing but date and time
            // columns gives NULL here, and its rows are then merely counted.
            const QString colunas =
                Linhas(
                    QStringLiteral("SELECT GROUP_CONCAT(CONCAT('QUOTE(`', COLUMN_NAME, '`)') ORDER BY "
                                   "ORDINAL_POSITION) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                   "'BANCO' AND TABLE_NAME = '%1' AND DATA_TYPE NOT IN ('date', 'datetime', "
                                   "'timestamp', 'time')")
                        .arg(tabela),
                    banco)
                    .value(0);
            // The rows are hashed in the order of their own text, so the order they are stored in
            // does not matter. An empty table gives a count of 0 and NULL for the hash.
            linhas << tabela + u'\t'
                   << Linhas(QStringLiteral("SELECT COUNT(*), MD5(GROUP_CONCAT(CONCAT_WS(',', %1) ORDER BY "
                                            "CONCAT_WS(',', %1) SEPARATOR '\\n')) FROM `BANCO`.`%2`")
                                 .arg(colunas, tabela),
                             banco);
        }
        return linhas;
    }

    // A name that matches none of the aspects is taken for an account, quotes included, and goes
    // to SHOW GRANTS. A new aspect therefore needs its branch before the last line.
    QStringList Aspecto(const QString &aspecto, const QString &banco) {
        if (aspecto == u"tabelas") return Tabelas(banco);
        // The mode, character set and collations are stored with a routine when it is created and
        // rule how it runs, so they are compared as well as the body. The hash keeps a difference
        // to one short line.
        if (aspecto == u"rotinas")
            return Linhas(QStringLiteral("SELECT name, type, definer, sql_mode, security_type, comment, "
                                         "character_set_client, collation_connection, db_collation, "
                                         "MD5(CONCAT_WS('|', param_list, returns, body)) FROM mysql.proc "
                                         "WHERE db = 'BANCO' ORDER BY name, type"),
                          banco);
        if (aspecto == u"gatilhos")
            return Linhas(
                QStringLiteral("SELECT TRIGGER_NAME, EVENT_MANIPULATION, EVENT_OBJECT_TABLE, "
                               "ACTION_ORDER, ACTION_TIMING, MD5(ACTION_STATEMENT), DEFINER, SQL_MODE, "
                               "CHARACTER_SET_CLIENT, COLLATION_CONNECTION, DATABASE_COLLATION "
                               "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = 'BANCO' "
                               "ORDER BY TRIGGER_NAME"),
                banco);
        // The server stores a view's tables with the database's name in front, so
        // `vareko_t_modelo_copia`.`Usuario` is hashed as .`Usuario`. ORDER BY 1 sorts views and
        // events together by name.
        if (aspecto == u"visoes e eventos")
            return Linhas(QStringLiteral("SELECT TABLE_NAME, DEFINER, SECURITY_TYPE, "
                                         "MD5(REPLACE(VIEW_DEFINITION, '`BANCO`', '')) FROM "
                                         "information_schema.VIEWS WHERE TABLE_SCHEMA = 'BANCO' UNION ALL "
                                         "SELECT EVENT_NAME, DEFINER, STATUS, MD5(EVENT_DEFINITION) FROM "
                                         "information_schema.EVENTS WHERE EVENT_SCHEMA = 'BANCO' ORDER BY 1"),
                          banco);
        return Concessoes(aspecto, banco); // an account
    }

    // QFAIL returns from this method, not from the test that called it, so the call belongs at the
    // end of a test.
    void Comparar() {
        for (const char *a : {"tabelas", "rotinas", "gatilhos", "visoes e eventos", "'lumetra'@'localhost'",
                              "'lumetra'@'%'", "'lumetra_rotinas'@'localhost'"}) {
            const QString aspecto = QLatin1String(a);
            const QStringList copia = Aspecto(aspecto, Copia), aplicado = Aspecto(aspecto, Aplicado);
            // Lists are compared with order and repeats. If the message shows nothing on either
            // side, the lines are the same but their order or number differs.
            if (copia != aplicado) {
                QStringList sobra, falta;
                for (const QString &l : copia)
                    if (!aplicado.contains(l)) sobra << l;
                for (const QString &l : aplicado)
                    if (!copia.contains(l)) falta << l;
                QFAIL(qPrintable(QStringLiteral("%1 difere\n  só na cópia: %2\n  só no aplicado: %3")
                                     .arg(aspecto, sobra.join(QStringLiteral("\n    ")),
                                          falta.join(QStringLiteral("\n    ")))));
            }
        }
    }

private slots:
    // The reference is made as on a server without the template (a test program run by hand): by
    // the scripts themselves.
    void initTestCase() {
        QVERIFY2(Ambiente().isEmpty(), qPrintable(Ambiente()));
        // Skipping here skips the tests of the whole class.
        if (qEnvironmentVariableIsEmpty("VAREKO_TESTE_MODELO"))
            QSKIP("sem banco modelo: rode com scripts/test.sh");
        QString erro;
        {
            const QByteArray modelo = qgetenv("VAREKO_TESTE_MODELO");
            // Restores the variable when the block ends, also if QVERIFY2 returns early. The copy
            // made after the block must see the real template again, or both databases would be
            // made the same way and the comparison would prove nothing.
            const auto restaurar = qScopeGuard([&] { qputenv("VAREKO_TESTE_MODELO", modelo); });
            qputenv("VAREKO_TESTE_MODELO", "vareko_modelo_ausente");
            QVERIFY2(CriarBanco(Aplicado, &erro), qPrintable(erro));
        }
        QVERIFY2(CriarBanco(Copia, &erro), qPrintable(erro));
        Adm = std::make_unique<TConexao>();
        Adm->Configurar(Admin(Copia));
        Adm->Conectar();
        // GROUP_CONCAT cuts its result at this limit, here 64 MiB. With a cut list, rows past the
        // limit would not reach the hash and could differ unnoticed. The setting belongs to this
        // session, so the queries of Tabelas must run on Adm.
        Executar(*Adm, QStringLiteral("SET SESSION group_concat_max_len = 67108864"));
    }

    void copyIsWhatTheScriptsMake() {
        // Two empty lists are equal, so the reference must first be shown to have routines and
        // grants.
        QVERIFY(!Aspecto(QStringLiteral("rotinas"), Aplicado).isEmpty());
        QVERIFY(!Aspecto(QStringLiteral("'lumetra'@'localhost'"), Aplicado).isEmpty());
        Comparar();
    }

    // Grants an earlier database of the same name left behind (a dropped database keeps them) do not
    // reach the new copy.
    void copyOverDroppedDatabaseHasOnlyItsGrants() {
        // Covers the forms a grant can take: on a routine, on the schema with the plain name, on a
        // table, and on the schema with the name escaped (%2). They are given while the procedure
        // and table still exist, before the database is made again. One that survived would appear
        // in Comparar as extra in the copy.
        for (const char *sql : {"GRANT EXECUTE ON PROCEDURE `%1`.`sp_TravarUsuario` TO 'lumetra'@'localhost'",
                                "GRANT SELECT ON `%1`.* TO 'lumetra'@'%'",
                                "GRANT SELECT ON `%1`.`Usuario` TO 'lumetra'@'localhost'",
                                "GRANT DROP ON `%2`.* TO 'lumetra_rotinas'@'localhost'"})
            Executar(*Adm,
                     QString::fromLatin1(sql)
                         .replace(QStringLiteral("%2"), QString(Copia).replace(u'_', QStringLiteral("\\_")))
                         .replace(QStringLiteral("%1"), Copia));
        QString erro;
        QVERIFY2(CriarBanco(Copia, &erro), qPrintable(erro));
        Comparar();
    }
};

QTEST_GUILESS_MAIN(TstDbModelo)
#include "tst_db_modelo.moc"
