// The database contract: every call text the program sends, exactly as it sends it, against a seeded
// database. The call texts live in contract/call_texts.txt; contract/*.json give, per call, the values
// to send, the columns the program reads and the rows expected (see contract/README.md).
#include "DbFixture.h"
#include "UDataHora.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace DbFixture;

namespace {

const QString Pasta = QStringLiteral(VAREKO_FONTES "/tests/db/contract");

// Reads the list of call texts, one per line, dropping blank lines. Only the line end is removed:
// spaces inside or at the end stay, because the texts are later compared exactly. A file that
// cannot be opened gives an empty list, which the count in initTestCase then catches.
QStringList LerTextos() {
    QFile f(Pasta + QStringLiteral("/call_texts.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList textos;
    for (QByteArray linha : f.readAll().split('\n')) {
        if (linha.endsWith('\r')) linha.chop(1);
        if (!linha.isEmpty()) textos << QString::fromUtf8(linha);
    }
    return textos;
}

// One entry of a JSON file, with its place in that file. Texto is the exact text that is sent and
// compared; Nome is a tidied label for reports only, made of file name, position and procedure
// name.
struct TChamada {
    QString Arquivo;
    int Indice = 0;
    QJsonObject Def;
    QString Texto() const { return Def.value(QStringLiteral("call")).toString(); }
    QString Nome() const {
        const QString t = Texto().simplified();
        return QStringLiteral("%1#%2 %3")
            .arg(Arquivo)
            .arg(Indice)
            .arg(t.section(u' ', 1).section(u'(', 0, 0).trimmed());
    }
};

// Collects the entries of all JSON files, by file name and then by position in the file, which is
// also the order the calls run in. The first file that cannot be opened or parsed stops the
// reading: the text goes to *erro, which must not be null, and the list comes back empty.
std::vector<TChamada> LerChamadas(QString *erro) {
    std::vector<TChamada> chamadas;
    const QStringList arquivos = QDir(Pasta).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &arquivo : arquivos) {
        QFile f(Pasta + u'/' + arquivo);
        if (!f.open(QIODevice::ReadOnly)) {
            *erro = QStringLiteral("não abre ") + arquivo;
            return {};
        }
        QJsonParseError pe;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
        // The parser's offset is a position in the file's bytes, which helps to find the broken
        // place.
        if (pe.error != QJsonParseError::NoError) {
            *erro = arquivo + QStringLiteral(": ") + pe.errorString() + QStringLiteral(" em ") +
                    QString::number(pe.offset);
            return {};
        }
        const QJsonArray lista = doc.object().value(QStringLiteral("calls")).toArray();
        for (int i = 0; i < lista.size(); ++i)
            chamadas.push_back({arquivo, i, lista[i].toObject()});
    }
    return chamadas;
}

// The procedures spell the company parameter in two ways and the CNPJ in three, as EhCnpj lists. A
// parameter with a further spelling would be treated as an ordinary one and need a value in its
// entry.
bool EhEmpresa(const QString &p) {
    for (const char *n : {"CodEmpresa", "CodigoEmpresa"})
        if (p.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}
bool EhCnpj(const QString &p) {
    for (const char *n : {"CodCnpj", "CnpjEmp", "Cnpj"})
        if (p.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

// initTestCase loads the texts and entries and creates the database; the other slots depend on it,
// and Qt Test skips them if it fails. The database is created once and not reset between rows, so
// what one call writes is there for the calls after it. Adding or moving an entry can therefore
// affect later ones.
class TstContract : public QObject {
    Q_OBJECT
    const QString Banco = QStringLiteral("vareko_t_contract");
    // Conn sends the calls as the program's user. Adm is the administrator, used to fetch
    // parameter values that an entry defines by a query.
    std::unique_ptr<TConexao> Conn, Adm;
    std::vector<TChamada> Chamadas;
    QStringList Textos;

    // Sets every parameter of `q` from the entry; the company ones from (empresa, cnpj).
    void Preencher(TQuery &q, const QJsonObject &params, const QStringList &nomes, int empresa,
                   const QString &cnpj) {
        // Goes by the names found in the call text, not by those in the entry. A placeholder
        // without a value is an error, while a surplus value in the entry goes unused.
        for (const QString &nome : nomes) {
            QJsonObject v;
            bool achou = false;
            // Keys of a QJsonObject are case-sensitive but parameter names are matched without
            // regard to case, hence the search instead of a direct look-up.
            for (auto it = params.begin(); it != params.end(); ++it)
                if (it.key().compare(nome, Qt::CaseInsensitive) == 0) {
                    v = it.value().toObject();
                    achou = true;
                }
            TParametro &p = q.ParamByName(nome);
            // Company parameters come from the arguments even if the entry gives a value for them.
            // That is what lets calls() send one entry again under other companies.
            if (!achou || (EhEmpresa(nome) || EhCnpj(nome))) {
                if (EhEmpresa(nome))
                    p.SetAsInteger(empresa);
                else if (EhCnpj(nome))
                    p.SetAsString(cnpj);
                else
                    throw std::runtime_error(("sem valor para :" + nome).toStdString());
                continue;
            }
            QString tipo;
            QJsonValue valor;
            // The value is fetched by a query at this moment, for things known only at run time.
            // "as" names the type to send it as, and is int when left out.
            if (v.contains(QStringLiteral("sql"))) {
                const QVariant r = Escalar(*Adm, v.value(QStringLiteral("sql")).toString());
                tipo = v.value(QStringLiteral("as")).toString(QStringLiteral("int"));
                // A query that finds nothing sends NULL, not an error.
                if (!r.isValid()) {
                    p.Clear();
                    continue;
                }
                valor = QJsonValue::fromVariant(r);
                if (tipo == u"int")
                    p.SetAsInteger(r.toLongLong());
                else if (tipo == u"text")
                    p.SetAsString(r.toString());
                else if (tipo == u"money")
                    p.SetAsCurrency(r.toDouble());
                else if (tipo == u"float")
                    p.SetAsFloat(r.toDouble());
                else if (tipo == u"datetime")
                    p.SetAsDateTime(r.toDouble());
                else
                    throw std::runtime_error(("tipo desconhecido: " + tipo).toStdString());
                continue;
            }
            // The key names the type, and the first one present in this order is used. For "null"
            // only the key counts, not what stands behind it.
            if (v.contains(QStringLiteral("text")))
                p.SetAsString(v.value(QStringLiteral("text")).toString());
            else if (v.contains(QStringLiteral("int")))
                p.SetAsInteger(v.value(QStringLiteral("int")).toInteger());
            else if (v.contains(QStringLiteral("money")))
                p.SetAsCurrency(v.value(QStringLiteral("money")).toDouble());
            else if (v.contains(QStringLiteral("float")))
                p.SetAsFloat(v.value(QStringLiteral("float")).toDouble());
            else if (v.contains(QStringLiteral("datetime")))
                p.SetAsDateTime(DataHora::FromQDateTime(
                    QDateTime::fromString(v.value(QStringLiteral("datetime")).toString(), Qt::ISODate)));
            else if (v.contains(QStringLiteral("null")))
                p.Clear();
            else
                throw std::runtime_error(("valor sem tipo para :" + nome).toStdString());
        }
    }

    // Lists the parameter names of a call text in order of first appearance, without the colon.
    // "call SP_ConsultaEmpresa(:CodigoEmpresa,:Cnpj,:Estatus)" gives CodigoEmpresa, Cnpj and
    // Estatus. A name used twice, even in different case, is listed once under its first spelling,
    // since one value serves both places.
    static QStringList Placeholders(const QString &texto) {
        QStringList nomes;
        static const QRegularExpression re(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
        for (auto it = re.globalMatch(texto); it.hasNext();) {
            const QString n = it.next().captured(1);
            bool repetido = false;
            for (const QString &x : nomes)
                repetido = repetido || x.compare(n, Qt::CaseInsensitive) == 0;
            if (!repetido) nomes << n;
        }
        return nomes;
    }

    // Runs the call; for an Open returns the result in `t`.
    void Rodar(const TChamada &c, int empresa, const QString &cnpj, TMemTable *t) {
        const QString texto = c.Texto();
        TQuery q(*Conn);
        q.SetSQL(texto);
        Preencher(q, c.Def.value(QStringLiteral("params")).toObject(), Placeholders(texto), empresa, cnpj);
        // A null t marks a call that returns no rows. Otherwise the rows are copied out, because q
        // and its result end with this method. Errors pass through to the caller, which decides
        // whether they were expected.
        if (t) {
            q.Open();
            q.CopiarPara(*t);
        } else {
            q.ExecSQL();
        }
    }

private slots:
    void initTestCase() {
        QVERIFY2(Ambiente().isEmpty(), qPrintable(Ambiente()));
        Textos = LerTextos();
        // A fixed number, so that a text lost from the file is noticed even if its entry went with
        // it. It has to be changed whenever a call text is added or removed.
        QCOMPARE(Textos.size(), 85);
        QString erro;
        Chamadas = LerChamadas(&erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        Conn = std::make_unique<TConexao>();
        Adm = std::make_unique<TConexao>();
        // Comes after both files have been checked, so a mistake in them shows up before the slow
        // set-up of the database.
        erro = Abrir(Banco, *Conn, *Adm);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    void everyCallTextCoveredOnce() {
        QStringList faltam, repetidos, estranhos;
        // Counts the entries for each text by exact comparison, down to the spaces: none means the
        // call is untested, more than one that it is described twice.
        for (const QString &t : Textos) {
            int n = 0;
            for (const TChamada &c : Chamadas)
                n += c.Texto() == t;
            if (n == 0) faltam << t;
            if (n > 1) repetidos << t;
        }
        // The opposite direction: an entry whose text is not in the list, for example because it
        // differs by one space.
        for (const TChamada &c : Chamadas)
            if (!Textos.contains(c.Texto())) estranhos << c.Nome();
        QVERIFY2(faltam.isEmpty(),
                 qPrintable(QStringLiteral("sem entrada: ") + faltam.join(QStringLiteral(" | "))));
        QVERIFY2(repetidos.isEmpty(),
                 qPrintable(QStringLiteral("repetidos: ") + repetidos.join(QStringLiteral(" | "))));
        QVERIFY2(estranhos.isEmpty(),
                 qPrintable(QStringLiteral("texto desconhecido: ") + estranhos.join(QStringLiteral(" | "))));
    }

    // In file order: each call as the program makes it, preceded by the same call for other companies.
    void calls_data() {
        // The row carries only the position in Chamadas. Qt Test asks for the data after
        // initTestCase, so the list is filled by then.
        QTest::addColumn<int>("indice");
        for (int i = 0; i < static_cast<int>(Chamadas.size()); ++i)
            QTest::newRow(qPrintable(Chamadas[static_cast<size_t>(i)].Nome())) << i;
    }
    void calls() {
        QFETCH(int, indice);
        const TChamada &c = Chamadas[static_cast<size_t>(indice)];
        const QString tipo = c.Def.value(QStringLiteral("kind")).toString();
        // Open returns rows and Exec does not; the kind decides both how the call is run and how
        // refusal is judged below.
        QVERIFY2(tipo == u"Exec" || tipo == u"Open", "kind must be Exec or Open");
        const bool abrir = tipo == u"Open";
        const QStringList nomes = Placeholders(c.Texto());
        bool temEmpresa = false, temCnpj = false;
        for (const QString &n : nomes) {
            temEmpresa = temEmpresa || EhEmpresa(n);
            temCnpj = temCnpj || EhCnpj(n);
        }
        QVERIFY2(temEmpresa && temCnpj, "every call carries the company code and CNPJ");
        // This spelling marks the look-up of the company itself, which is keyed by the very code
        // and CNPJ it is given.
        const bool chaveDeEmpresa = nomes.contains(QStringLiteral("CodigoEmpresa"));

        // Other companies first: a wrong CNPJ, and (for Opens) the code of another company with its
        // CNPJ, see no row and change nothing.
        struct TOutra {
            int Empresa;
            QString Cnpj;
            const char *Nome;
            bool SoLeitura;
        };
        // Company 1 with a CNPJ that is not its own, company 2 with the CNPJ of company 1, and
        // company 2 complete. The first two pairs do not match and are tried with each call. The
        // third is a valid company and is used for reading only.
        const TOutra outras[] = {
            {Empresa1, QStringLiteral("00.000.000/0000-00"), "wrong CNPJ", false},
            {Empresa2, QString::fromLatin1(Cnpj1), "code of another company", false},
            {Empresa2, QString::fromLatin1(Cnpj2), "another company", true},
        };
        for (const TOutra &o : outras) {
            if (chaveDeEmpresa && o.SoLeitura) continue; // the company lookup finds that company, rightly
            // A writing call in the name of a valid company may rightly succeed and would then
            // change its data, so it is not tried.
            if (!abrir && o.SoLeitura) continue;
            TMemTable t;
            bool falhou = false;
            QString msg;
            // An exception is a valid way of refusing here, so it is noted and judged below
            // instead of ending the test.
            try {
                Rodar(c, o.Empresa, o.Cnpj, abrir ? &t : nullptr);
            } catch (const std::exception &e) {
                falhou = true;
                msg = QString::fromUtf8(e.what());
            }
            if (abrir) {
                // A read passes if it fails or if it returns nothing. On a failure of the test the
                // message tells how many rows were seen.
                QVERIFY2(falhou || t.IsEmpty(), qPrintable(QStringLiteral("%1: %2 linha(s) vistas")
                                                               .arg(QLatin1String(o.Nome))
                                                               .arg(t.RecordCount())));
            } else {
                // A write returns no rows to judge by, so an error is the only sign that it was
                // refused; silently doing nothing does not pass.
                QVERIFY2(falhou,
                         qPrintable(QStringLiteral("%1: a chamada devia falhar").arg(QLatin1String(o.Nome))));
            }
        }

        // A new table for the real call, so nothing from the attempts above can count as its
        // result. From here on an exception fails the test with its own text.
        TMemTable t;
        try {
            Rodar(c, Empresa1, QString::fromLatin1(Cnpj1), abrir ? &t : nullptr);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        // For a write, running without an error is all that is checked in this row.
        if (!abrir) return;
        QStringList faltam;
        // The columns are looked up in the table's structure, and all missing ones are gathered
        // first so that one run reports them together.
        for (const QJsonValue &col : c.Def.value(QStringLiteral("columns")).toArray())
            if (!t.TemCampo(col.toString())) faltam << col.toString();
        QVERIFY2(faltam.isEmpty(),
                 qPrintable(QStringLiteral("colunas ausentes: ") + faltam.join(QStringLiteral(", "))));
        // Without minRows the minimum is 0, and an empty result passes as long as its columns are
        // there.
        const int minimo = c.Def.value(QStringLiteral("minRows")).toInt(0);
        QVERIFY2(t.RecordCount() >= minimo,
                 qPrintable(
                     QStringLiteral("%1 linha(s), esperadas ao menos %2").arg(t.RecordCount()).arg(minimo)));
    }
};

QTEST_GUILESS_MAIN(TstContract)
#include "tst_contract.moc"
