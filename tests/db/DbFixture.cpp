/*
 * Gives a database test a filled MariaDB database of its own, connections to it and a data module
 * on it. Abrir is the usual way in: it checks the environment, has CriarBanco make the database
 * through bash, then connects one user for the program and one administrator. CriarDM works on a
 * database that already exists and points the global DM at the new module. The settings come from
 * environment variables read at each call. Abrir and CriarBanco report failed set-up as text,
 * while a plain query through Escalar or Executar has no such handling.
 */
#include "DbFixture.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <pwd.h>
#include <unistd.h>

namespace DbFixture {

// Names the first variable that is missing; one that is set but empty counts as missing. The
// template's variable is not required, since CriarBanco can do without it.
QString Ambiente() {
    for (const char *v : {"VAREKO_TESTE_SOCKET", "VAREKO_TESTE_SENHA", "VAREKO_TESTE_PREFIXO"})
        if (qEnvironmentVariableIsEmpty(v))
            return QStringLiteral("%1 não definida: rode os testes com scripts/test.sh")
                .arg(QLatin1String(v));
    return {};
}

namespace {
// Runs `comando` under bash with $1 the socket, $2 the database, $3 db-apply.sh, $4 the template copy
// script and $5 the template's name; its exit code, -1 when it did not finish. Its output goes to
// `saida`.
int RodarScript(const QString &comando, const QString &banco, QString *saida, const QString &socketDado) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The scripts look for the passwords under these names, so the test's own variables are passed
    // on renamed. This also keeps them off the command line.
    env.insert(QStringLiteral("LUMETRA_SENHA"), qEnvironmentVariable("VAREKO_TESTE_SENHA"));
    env.insert(QStringLiteral("VAREKO_PREFIXO_SENHA"), qEnvironmentVariable("VAREKO_TESTE_PREFIXO"));
    env.insert(QStringLiteral("VAREKO_SENHA_GERENTE"), qEnvironmentVariable("VAREKO_TESTE_SENHA_GERENTE"));
    env.insert(QStringLiteral("VAREKO_SENHA_CAIXA"), qEnvironmentVariable("VAREKO_TESTE_SENHA_CAIXA"));
    p.setProcessEnvironment(env);
    // Errors and normal output share one stream, so saida shows them together.
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString socket = socketDado.isEmpty() ? qEnvironmentVariable("VAREKO_TESTE_SOCKET") : socketDado;
    // With bash -c the first argument after the command becomes $0, here criar-banco, so the
    // socket is $1. Handing values over as arguments lets the commands quote them as "$2" instead
    // of having them pasted in.
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), comando, QStringLiteral("criar-banco"), socket,
                                     banco, QStringLiteral(VAREKO_FONTES "/scripts/db-apply.sh"),
                                     QStringLiteral(VAREKO_FONTES "/tests/db/copiar-modelo.sh"),
                                     qEnvironmentVariable("VAREKO_TESTE_MODELO")});
    // Waits up to 180 000 ms, three minutes. A timeout, a bash that does not start and a crash all
    // give -1, which stays apart from the scripts' own exit codes.
    const bool terminou = p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit;
    if (saida) *saida = QString::fromUtf8(p.readAll());
    return terminou ? p.exitCode() : -1;
}

bool Rodar(const QString &comando, const QString &banco, QString *erro, const QString &socket) {
    QString saida;
    const bool ok = RodarScript(comando, banco, &saida, socket) == 0;
    // The output is handed over only on failure, and a caller that does not want it may pass null.
    if (!ok && erro) *erro = saida;
    return ok;
}
} // namespace

bool CriarBanco(const QString &banco, QString *erro, const QString &socket) {
    // A copy of the run's template when the server has one (10: it has none, as on a server this test
    // starts itself or one scripts/test.sh did not prepare).
    if (!qEnvironmentVariableIsEmpty("VAREKO_TESTE_MODELO")) {
        QString saida;
        const int r = RodarScript(QStringLiteral("\"$4\" \"$1\" \"$5\" \"$2\""), banco, &saida, socket);
        if (r == 0) return true;
        // Any other code is a real failure of the copy. Building from the scripts after it would
        // hide the cause, so the output is returned instead.
        if (r != 10) {
            if (erro) *erro = saida;
            return false;
        }
    }
    // The && keeps the scripts from running on an old database that could not be dropped. The
    // backticks around the name are escaped because bash would otherwise run what is between them
    // as a command.
    return Rodar(
        QStringLiteral("mariadb --no-defaults --socket=\"$1\" -e \"DROP DATABASE IF EXISTS \\`$2\\`\" && "
                       "\"$3\" --socket \"$1\" --database \"$2\" --demo --test"),
        banco, erro, socket);
}

bool AplicarBanco(const QString &banco, QString *erro, const QString &socket) {
    return Rodar(QStringLiteral("\"$3\" --socket \"$1\" --database \"$2\" --demo --test"), banco, erro,
                 socket);
}

QString TextoChamada(const QString &procedimento) {
    QFile f(QStringLiteral(VAREKO_FONTES "/tests/db/contract/call_texts.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (QByteArray linha : f.readAll().split('\n')) {
        if (linha.endsWith('\r')) linha.chop(1);
        const QString texto = QString::fromUtf8(linha);
        // Cuts the procedure's name out of the line: "call SP_ConsultaEmpresa(:CodigoEmpresa,..."
        // loses its first word, then everything from the bracket on. The line is returned as it
        // stands in the file, with its own spacing.
        if (texto.simplified()
                .section(u' ', 1)
                .section(u'(', 0, 0)
                .trimmed()
                .compare(procedimento, Qt::CaseInsensitive) == 0)
            return texto;
    }
    return {};
}

QString Abrir(const QString &banco, TConexao &programa, TConexao &administrador) {
    QString erro = Ambiente();
    // A failed script may have printed nothing. The fixed text covers that case, because an empty
    // result means success to the caller.
    if (!erro.isEmpty() || !CriarBanco(banco, &erro))
        return erro.isEmpty() ? QStringLiteral("falha ao criar o banco") : erro;
    try {
        programa.Configurar(Lumetra(banco));
        programa.Conectar();
        administrador.Configurar(Admin(banco));
        administrador.Conectar();
    } catch (const EBancoDados &e) {
        return e.Mensagem();
    }
    return {};
}

TParametrosConexao Lumetra(const QString &banco) {
    TParametrosConexao p;
    p.Socket = qEnvironmentVariable("VAREKO_TESTE_SOCKET");
    p.Banco = banco;
    p.Usuario = QStringLiteral("lumetra");
    p.Senha = [] { return qEnvironmentVariable("VAREKO_TESTE_SENHA"); };
    return p;
}

TParametrosConexao Admin(const QString &banco) {
    TParametrosConexao p = Lumetra(banco);
    // The administrator is the system user running the test, with an empty password; root is used
    // when that user has no passwd entry.
    const passwd *pw = getpwuid(geteuid());
    p.Usuario = pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
    p.Senha = [] { return QString(); };
    return p;
}

TConfiguracao Configuracao() {
    TConfiguracao c;
    c.Socket = qEnvironmentVariable("VAREKO_TESTE_SOCKET");
    c.CodigoEmpresa = QString::number(Empresa1);
    c.Cnpj = QString::fromLatin1(Cnpj1);
    c.PrefixoSenha = qEnvironmentVariable("VAREKO_TESTE_PREFIXO");
    return c;
}

TDmTeste::~TDmTeste() {
    // Clears the global only if it still points here, since a later CriarDM may have set it to
    // another module. The body runs before Dm is destroyed, so DM is cleared while the module
    // still exists.
    if (DM == Dm.get()) DM = nullptr;
}

std::unique_ptr<TDmTeste> CriarDM(const QString &banco, bool carregarEmpresa) {
    auto t = std::make_unique<TDmTeste>();
    t->Dm = std::make_unique<TDM>(Configuracao(), Lumetra(banco));
    // Set before the company is loaded, because the lines below already work through DM.
    DM = t->Dm.get();
    if (carregarEmpresa) {
        Gateway::AbrirEm(DM->Conn, DM->CdsEmpresa,
                         QStringLiteral("call SP_ConsultaEmpresa(:CodigoEmpresa,:Cnpj,:Estatus) "),
                         [](TQuery &q) {
                             q.ParamByName(QStringLiteral("CodigoEmpresa")).SetAsInteger(Empresa1);
                             q.ParamByName(QStringLiteral("Cnpj")).SetAsString(QString::fromLatin1(Cnpj1));
                             q.ParamByName(QStringLiteral("Estatus")).SetAsString(QStringLiteral("ATIVO"));
                         });
    }
    return t;
}

QVariant Escalar(TConexao &conexao, const QString &sql) {
    TQuery q(conexao);
    q.SetSQL(sql);
    q.Open();
    // No row and no column both give an invalid QVariant, which a caller can tell from a zero or
    // an empty text.
    if (q.IsEmpty() || q.Resultado().FieldCount() == 0) return {};
    return TCampo(&q.Resultado(), 0, 0).AsVariant();
}

void Executar(TConexao &conexao, const QString &sql) {
    conexao.ExecutarDireto(sql);
}

} // namespace DbFixture
