#include "UConfiguracao.h"

#include "UCnpj.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <functional>
#include <grp.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int TamanhoChave = 32, TamanhoNonce = 12, TamanhoTag = 16;
const char *const ChaveSenha = "Banco/SenhaCifrada";

struct TCipherCtx {
    EVP_CIPHER_CTX *Ctx = EVP_CIPHER_CTX_new();
    ~TCipherCtx() { EVP_CIPHER_CTX_free(Ctx); }
};

// Replaces `arquivo` with `conteudo` so that a crash, a power cut or a full disk leaves either the old
// file or the whole new one, never a cut one: written to a temporary file beside it (owner-only), every
// write, the flush, the sync to disk and the close checked, then renamed over it.
// The till's settings folder: its files are shared with the operators' group, read-only to them.
bool DaPastaDoSistema(const QString &arquivo) {
    return QFileInfo(arquivo).absolutePath() == QFileInfo(TConfiguracao::ArquivoSistema()).absolutePath();
}

void GravarAtomico(const QString &arquivo, const std::function<void(const QString &temporario)> &escrever) {
    const QFileInfo info(arquivo);
    QDir().mkpath(info.absolutePath());
    QString temporario;
    {
        QTemporaryFile t(info.absoluteFilePath() + QStringLiteral(".tmp-XXXXXX"));
        t.setAutoRemove(false);
        if (!t.open()) throw EConfiguracao(QStringLiteral("Não foi possível gravar %1.").arg(arquivo));
        temporario = t.fileName();
    }
    auto falhar = [&] {
        QFile::remove(temporario);
        return EConfiguracao(
            QStringLiteral("Não foi possível gravar %1 (disco cheio ou sem permissão?).").arg(arquivo));
    };
    try {
        escrever(temporario);
    } catch (const EConfiguracao &) {
        throw falhar();
    }
    const QByteArray nome = QFile::encodeName(temporario);
    const int fd = ::open(nome.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) throw falhar();
    const bool compartilhado = DaPastaDoSistema(arquivo);
    if (compartilhado) {
        // Only an administrator writes there; without the group (package not installed) the file
        // keeps its owner's, and `vareko --configurar --sistema` says so.
        const QByteArray grupo = TConfiguracao::GrupoSistema().toLatin1();
        if (const group *g = ::getgrnam(grupo.constData()))
            (void)::fchown(fd, static_cast<uid_t>(-1), g->gr_gid);
    }
    const mode_t modo = compartilhado ? (S_IRUSR | S_IWUSR | S_IRGRP) : (S_IRUSR | S_IWUSR);
    const bool sincronizado = ::fchmod(fd, modo) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !sincronizado) throw falhar();
    if (::rename(nome.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
        throw falhar();
    // the rename itself reaches the disk with the folder
    const int pasta =
        ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pasta >= 0) {
        ::fsync(pasta);
        ::close(pasta);
    }
}

void GravarBytes(const QString &arquivo, const QByteArray &conteudo) {
    GravarAtomico(arquivo, [&](const QString &temporario) {
        QFile f(temporario);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size() ||
            !f.flush())
            throw EConfiguracao(QString());
        f.close();
        if (f.error() != QFileDevice::NoError) throw EConfiguracao(QString());
    });
}

// Changes settings through QSettings on a copy of the file, which then replaces it whole.
void GravarConfiguracoes(const QString &arquivo, const std::function<void(QSettings &)> &alterar) {
    GravarAtomico(arquivo, [&](const QString &temporario) {
        QFile atual(arquivo);
        if (atual.exists()) {
            if (!atual.open(QIODevice::ReadOnly)) throw EConfiguracao(QString());
            const QByteArray conteudo = atual.readAll();
            QFile t(temporario);
            if (atual.error() != QFileDevice::NoError ||
                !t.open(QIODevice::WriteOnly | QIODevice::Truncate) || t.write(conteudo) != conteudo.size() ||
                !t.flush())
                throw EConfiguracao(QString());
            t.close();
            if (t.error() != QFileDevice::NoError) throw EConfiguracao(QString());
        }
        QSettings s(temporario, QSettings::IniFormat);
        alterar(s);
        s.sync();
        if (s.status() != QSettings::NoError) throw EConfiguracao(QString());
    });
}

QByteArray LerChaveExistente(const QString &arquivoChave) {
    QFile f(arquivoChave);
    if (!f.open(QIODevice::ReadOnly))
        throw EConfiguracao(QStringLiteral("Não foi possível ler o arquivo de chave %1.").arg(arquivoChave));
    const QByteArray chave = f.readAll();
    if (chave.size() != TamanhoChave)
        throw EConfiguracao(
            QStringLiteral("O arquivo de chave %1 está corrompido; grave a senha do banco de novo "
                           "(vareko --gravar-senha).")
                .arg(arquivoChave));
    return chave;
}

// The installation key. With `criar` (the password is being saved) a missing, unreadable or damaged
// key is replaced by a new one: the password enciphered under the old one is being replaced anyway.
QByteArray LerChave(const QString &arquivoChave, bool criar) {
    if (QFileInfo::exists(arquivoChave)) {
        try {
            return LerChaveExistente(arquivoChave);
        } catch (const EConfiguracao &) {
            if (!criar) throw;
        }
    } else if (!criar) {
        throw EConfiguracao(QStringLiteral("O arquivo de chave %1 não existe; grave a senha do banco de novo "
                                           "(vareko --gravar-senha).")
                                .arg(arquivoChave));
    }
    QByteArray chave(TamanhoChave, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(chave.data()), TamanhoChave) != 1)
        throw EConfiguracao(QStringLiteral("Não foi possível gerar a chave da instalação."));
    try {
        GravarBytes(arquivoChave, chave);
    } catch (const EConfiguracao &) {
        throw EConfiguracao(
            QStringLiteral("Não foi possível gravar o arquivo de chave %1.").arg(arquivoChave));
    }
    return chave;
}

// The settings of several files, the later file winning setting by setting; where each came from.
class TValores {
public:
    explicit TValores(const QStringList &arquivos) : FArquivos(arquivos) {
        for (const QString &arquivo : arquivos) {
            const QSettings s(arquivo, QSettings::IniFormat);
            if (s.status() != QSettings::NoError)
                throw EConfiguracao(
                    QStringLiteral("O arquivo de configuração %1 está mal formado.").arg(arquivo));
            for (const QString &chave : s.allKeys())
                FValores.insert(chave, {s.value(chave).toString(), arquivo});
        }
    }
    QString Valor(const QString &chave, const QString &padrao = QString()) const {
        return FValores.contains(chave) ? FValores[chave].first.trimmed() : padrao;
    }
    QString Bruto(const QString &chave) const { return FValores.value(chave).first; }
    // The file the setting came from; the user's (the last) when none holds it.
    QString Origem(const QString &chave) const {
        return FValores.contains(chave) ? FValores[chave].second : FArquivos.last();
    }
    // "em A" or "em A nem em B": where a missing setting was looked for.
    QString Onde() const { return QStringLiteral("em ") + FArquivos.join(QStringLiteral(" nem em ")); }
    bool DoSistema() const { return FArquivos.size() == 1 && DaPastaDoSistema(FArquivos.first()); }

private:
    QStringList FArquivos;
    QMap<QString, std::pair<QString, QString>> FValores;
};

QString Exigir(const TValores &v, const QString &chave) {
    const QString valor = v.Valor(chave);
    if (valor.isEmpty()) {
        const QString sudo = v.DoSistema() ? QStringLiteral("sudo ") : QString();
        const QString sistema = v.DoSistema() ? QStringLiteral(" --sistema") : QString();
        const QString comando =
            chave == QString::fromLatin1(ChaveSenha)
                ? QStringLiteral("grave a senha do banco com: %1vareko --gravar-senha%2").arg(sudo, sistema)
                : QStringLiteral("grave-a com: %1vareko --configurar%2 %3=VALOR").arg(sudo, sistema, chave);
        throw EConfiguracao(QStringLiteral("A configuração \"%1\" não está preenchida %2; %3.")
                                .arg(chave, v.Onde(), comando));
    }
    return valor;
}

// A yes/no setting; `padrao` when absent.
bool SimNao(const TValores &v, const QString &chave, bool padrao) {
    const QString valor = v.Valor(chave);
    if (valor.isEmpty()) return padrao;
    if (const std::optional<bool> lido = TConfiguracao::LerSimNao(valor)) return *lido;
    throw EConfiguracao(QStringLiteral("A configuração \"%1\" de %2 deve ser %3: '%4'.")
                            .arg(chave, v.Origem(chave), TConfiguracao::ValoresSimNao(), v.Bruto(chave)));
}

bool NomeOuEndereco(const QString &valor) {
    if (QHostAddress().setAddress(valor)) return true;
    static const QRegularExpression nome(
        QStringLiteral("^(?=.{1,253}$)[A-Za-z0-9_]([A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?(\\.[A-Za-z0-9_]([A-Za-"
                       "z0-9_-]{0,61}[A-Za-z0-9_])?)*\\.?$"));
    return nome.match(valor).hasMatch();
}

// The check of each setting's value: the reason it is refused, or empty with the value put in the form
// the file keeps.
const QString Vazia = QStringLiteral("não pode ficar vazia");

// One server, or the nodes of a cluster in the order to try them: "name", "name:port" or "[v6]:port",
// separated by commas (kept as "a, b:3307, c").
QString Servidor(QString &v) {
    if (v.isEmpty()) return Vazia;
    static const QRegularExpression separador(QStringLiteral("[,;\\s]+"));
    static const QRegularExpression comPorta(QStringLiteral("^(?:\\[([^\\]]+)\\]|([^:]+)):(\\d{1,5})$"));
    QStringList nos;
    for (const QString &e : v.split(separador, Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = comPorta.match(e);
        const QString nome = !m.hasMatch() ? e : m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        const uint porta = m.hasMatch() ? m.captured(3).toUInt() : 3306;
        if (!NomeOuEndereco(nome) || porta == 0 || porta > 65535)
            return QStringLiteral("deve ser o nome ou o endereço do servidor (ou uma lista deles, separados "
                                  "por vírgulas, com :porta quando não for a 3306)");
        nos << e;
    }
    if (nos.isEmpty()) return Vazia;
    v = nos.join(QStringLiteral(", "));
    return QString();
}
QString HostOpcional(QString &v) {
    return v.isEmpty() || NomeOuEndereco(v) ? QString()
                                            : QStringLiteral("deve ser o nome ou o endereço do serviço");
}
QString CaminhoOpcional(QString &v) {
    if (v.isEmpty()) return QString();
    if (!QDir::isAbsolutePath(v)) return QStringLiteral("deve ser um caminho completo (começando por /)");
    v = QDir::cleanPath(v);
    return QString();
}
// One local socket, or those of a cluster's nodes separated by commas, each a whole path.
QString Soquetes(QString &v) {
    QStringList caminhos;
    for (QString c : v.split(u',', Qt::SkipEmptyParts)) {
        c = c.trimmed();
        if (const QString erro = CaminhoOpcional(c); !erro.isEmpty()) return erro;
        if (!c.isEmpty()) caminhos << c;
    }
    v = caminhos.join(u',');
    return QString();
}
QString SimOuNao(QString &v) {
    const std::optional<bool> lido = TConfiguracao::LerSimNao(v);
    if (!lido) return QStringLiteral("deve ser ") + TConfiguracao::ValoresSimNao();
    v = *lido ? QStringLiteral("sim") : QStringLiteral("não");
    return QString();
}
QString Autoridade(QString &v) {
    if (v.isEmpty()) return QString(); // the system's authorities
    const QFileInfo ca(v);
    if (!ca.isFile() || !ca.isReadable())
        return QStringLiteral("o arquivo da autoridade não existe ou não pode ser lido");
    v = ca.absoluteFilePath();
    return QString();
}
// A whole number within [minimo, maximo], kept without leading zeros.
QString Inteiro(QString &v, int minimo, int maximo, const QString &motivo) {
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < minimo || n > maximo) return motivo;
    v = QString::number(n);
    return QString();
}
QString CodigoEmpresa(QString &v) {
    return Inteiro(v, 1, std::numeric_limits<int>::max(),
                   QStringLiteral("deve ser um número inteiro maior que zero"));
}
QString Segundos(QString &v) {
    return Inteiro(v, 1, 600, QStringLiteral("deve ser um número de segundos entre 1 e 600"));
}
QString CnpjValido(QString &v) {
    return Cnpj::Valido(v) ? QString() : QStringLiteral("não é um CNPJ válido (dígitos verificadores)");
}
QString Prefixo(QString &v) {
    return v.size() == 28 ? QString() : QStringLiteral("deve ter 28 caracteres");
}
QString EnderecoWeb(QString &v) {
    const QUrl url(v, QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty())
        return QString();
    return QStringLiteral("deve ser um endereço http:// ou https://");
}
// A device or file, or a network printer "host:port".
QString Impressora(QString &v) {
    if (v.isEmpty()) return Vazia;
    if (QDir::isAbsolutePath(v)) return QString();
    const qsizetype dois = v.lastIndexOf(u':');
    bool ok = false;
    const int porta = dois > 0 ? v.mid(dois + 1).toInt(&ok) : 0;
    QString host = dois > 0 ? v.left(dois) : QString();
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    if (ok && porta > 0 && porta <= 65535 && NomeOuEndereco(host)) return QString();
    return QStringLiteral(
        "deve ser um dispositivo (/dev/usb/lp0) ou uma impressora de rede (endereço:porta)");
}
QString PaginaCodigo(QString &v) {
    v = v.toLower();
    for (const char *pagina : {"pc850", "pc860", "wpc1252"})
        if (v == QLatin1String(pagina)) return QString();
    return QStringLiteral("deve ser pc850, pc860 ou wpc1252");
}

struct TRegra {
    const char *Chave;
    QString (*Conferir)(QString &valor);
};
// The settings `--configurar` knows, in the order the help lists them.
const TRegra Regras[] = {
    {"Banco/Servidor", Servidor},
    {"Banco/Socket", Soquetes},
    {"Banco/Tls", SimOuNao},
    {"Banco/TlsCa", Autoridade},
    {"Banco/TlsVerificar", SimOuNao},
    {"Empresa/Codigo", CodigoEmpresa},
    {"Empresa/Cnpj", CnpjValido},
    {"Seguranca/PrefixoSenha", Prefixo},
    {"Servicos/HostAtualizacao", HostOpcional},
    {"Servicos/BaseCep", EnderecoWeb},
    {"Servicos/TimeoutSegundos", Segundos},
    {"Impressora/Dispositivo", Impressora},
    {"Impressora/PaginaCodigo", PaginaCodigo},
    {"Local/PastaServidor", CaminhoOpcional},
    {"Fiscal/Certificado", CaminhoOpcional},
    {"Fiscal/CaServico", Autoridade},
};

} // namespace

QString TConfiguracao::Arquivo() {
    const QString env = qEnvironmentVariable("VAREKO_CONFIG");
    if (!env.isEmpty()) return env;
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return pasta + QStringLiteral("/Vareko/vareko.conf");
}

QString TConfiguracao::ArquivoSistema() {
    const QString env = qEnvironmentVariable("VAREKO_CONFIG_SISTEMA");
    return env.isEmpty() ? QStringLiteral("/etc/vareko/vareko.conf") : env;
}

QString TConfiguracao::ArquivoChave() {
    const QFileInfo info(Arquivo());
    return info.absolutePath() + QStringLiteral("/vareko.chave");
}

QStringList TConfiguracao::ArquivosEmUso() {
    QStringList arquivos;
    for (const QString &arquivo : {ArquivoSistema(), Arquivo()})
        if (QFileInfo::exists(arquivo) && !arquivos.contains(arquivo)) arquivos << arquivo;
    return arquivos;
}

QStringList TConfiguracao::ChavesConhecidas() {
    QStringList chaves;
    for (const TRegra &regra : Regras)
        chaves << QLatin1String(regra.Chave);
    return chaves;
}

std::optional<bool> TConfiguracao::LerSimNao(const QString &valor) {
    const QString v = valor.trimmed().toLower();
    for (const char *sim : {"sim", "s", "yes", "y", "true", "1", "on"})
        if (v == QLatin1String(sim)) return true;
    for (const char *nao : {"não", "nao", "n", "no", "false", "0", "off"})
        if (v == QString::fromUtf8(nao)) return false;
    return std::nullopt;
}

QString TConfiguracao::ValoresSimNao() {
    return QStringLiteral("\"sim\" ou \"não\" (aceitos também: s/n, yes/no, true/false, 1/0, on/off)");
}

QString TConfiguracao::Validar(const QString &chave, QString &valor) {
    valor = valor.trimmed();
    for (const TRegra &regra : Regras)
        if (chave == QLatin1String(regra.Chave)) return regra.Conferir(valor);
    return QStringLiteral("configuração desconhecida");
}

TConfiguracao TConfiguracao::Carregar() {
    const QStringList arquivos = ArquivosEmUso();
    if (arquivos.isEmpty())
        throw EConfiguracao(
            QStringLiteral("O arquivo de configuração %1 não existe. Configure esta instalação com:\n"
                           "  vareko --configurar Banco/Servidor=SERVIDOR Empresa/Codigo=CÓDIGO "
                           "Empresa/Cnpj=CNPJ Seguranca/PrefixoSenha=PREFIXO\n"
                           "  vareko --gravar-senha\n"
                           "(para todos os usuários desta máquina: sudo vareko --configurar --sistema ... e "
                           "sudo vareko --gravar-senha --sistema, que gravam em %2)")
                .arg(Arquivo(), ArquivoSistema()));
    return Carregar(arquivos);
}

TConfiguracao TConfiguracao::Carregar(const QString &arquivo) {
    return Carregar(QStringList{arquivo});
}

TConfiguracao TConfiguracao::Carregar(const QStringList &arquivos) {
    for (const QString &arquivo : arquivos) {
        if (!QFileInfo::exists(arquivo))
            throw EConfiguracao(QStringLiteral("O arquivo de configuração %1 não existe.").arg(arquivo));
        QFile teste(arquivo);
        if (!teste.open(QIODevice::ReadOnly))
            throw EConfiguracao(
                DaPastaDoSistema(arquivo)
                    ? QStringLiteral(
                          "O arquivo de configuração %1 não pode ser lido; o usuário deve estar no "
                          "grupo %2 (sudo adduser USUÁRIO %2).")
                          .arg(arquivo, GrupoSistema())
                    : QStringLiteral("O arquivo de configuração %1 não pode ser lido.").arg(arquivo));
    }
    const TValores v(arquivos);

    TConfiguracao c;
    c.Socket = v.Valor(QStringLiteral("Banco/Socket"));
    c.Servidor = c.Socket.isEmpty() ? Exigir(v, QStringLiteral("Banco/Servidor"))
                                    : v.Valor(QStringLiteral("Banco/Servidor"));
    const QString chaveSenha = QString::fromLatin1(ChaveSenha);
    c.SenhaCifrada = Exigir(v, chaveSenha);
    c.ArquivoDaChave = QFileInfo(v.Origem(chaveSenha)).absolutePath() + QStringLiteral("/vareko.chave");
    (void)c.Senha(); // a key that does not match is reported now, not at the first reconnection
    c.Tls = SimNao(v, QStringLiteral("Banco/Tls"), false);
    c.TlsVerificar = SimNao(v, QStringLiteral("Banco/TlsVerificar"), true);
    c.TlsCa = v.Valor(QStringLiteral("Banco/TlsCa"));
    if (c.Tls && !c.TlsCa.isEmpty() && !QFileInfo(c.TlsCa).isReadable())
        throw EConfiguracao(
            QStringLiteral("O certificado da configuração \"Banco/TlsCa\" de %1 não existe ou não pode "
                           "ser lido: %2.")
                .arg(v.Origem(QStringLiteral("Banco/TlsCa")), c.TlsCa));
    c.CodigoEmpresa = Exigir(v, QStringLiteral("Empresa/Codigo"));
    bool ok = false;
    c.CodigoEmpresa.toInt(&ok);
    if (!ok)
        throw EConfiguracao(
            QStringLiteral("A configuração \"Empresa/Codigo\" de %1 não é um número inteiro: '%2'.")
                .arg(v.Origem(QStringLiteral("Empresa/Codigo")), c.CodigoEmpresa));
    c.Cnpj = Exigir(v, QStringLiteral("Empresa/Cnpj"));
    c.PrefixoSenha = Exigir(v, QStringLiteral("Seguranca/PrefixoSenha"));
    if (c.PrefixoSenha.size() != 28)
        throw EConfiguracao(
            QStringLiteral("A configuração \"Seguranca/PrefixoSenha\" de %1 deve ter 28 caracteres.")
                .arg(v.Origem(QStringLiteral("Seguranca/PrefixoSenha"))));
    c.HostAtualizacao = v.Valor(QStringLiteral("Servicos/HostAtualizacao"));
    c.BaseCep = v.Valor(QStringLiteral("Servicos/BaseCep"), QStringLiteral("https://viacep.com.br"));
    const QString timeout = v.Valor(QStringLiteral("Servicos/TimeoutSegundos"));
    if (!timeout.isEmpty()) {
        c.TimeoutServicos = timeout.toInt(&ok);
        if (!ok || c.TimeoutServicos < 1 || c.TimeoutServicos > 600)
            throw EConfiguracao(
                QStringLiteral("A configuração \"Servicos/TimeoutSegundos\" de %1 deve ser um número de "
                               "segundos entre 1 e 600: '%2'.")
                    .arg(v.Origem(QStringLiteral("Servicos/TimeoutSegundos")), timeout));
    }
    c.DispositivoImpressora =
        v.Valor(QStringLiteral("Impressora/Dispositivo"), QStringLiteral("/dev/usb/lp0"));
    c.PaginaCodigo = v.Valor(QStringLiteral("Impressora/PaginaCodigo"), QStringLiteral("pc850"));
    c.Certificado = v.Valor(QStringLiteral("Fiscal/Certificado"));
    c.CaServico = v.Valor(QStringLiteral("Fiscal/CaServico"));
    c.SenhaCertificadoCifrada = v.Valor(QStringLiteral("Fiscal/SenhaCertificado"));
    c.CscCifrado = v.Valor(QStringLiteral("Fiscal/Csc"));
    const QString fiscal =
        c.CscCifrado.isEmpty() ? QStringLiteral("Fiscal/SenhaCertificado") : QStringLiteral("Fiscal/Csc");
    c.ArquivoDaChaveFiscal = QFileInfo(v.Origem(fiscal)).absolutePath() + QStringLiteral("/vareko.chave");
    return c;
}

namespace {
QString DecifrarFiscal(const QString &arquivoChave, const QString &cifrado, const char *chave) {
    if (cifrado.isEmpty()) return {};
    try {
        return TConfiguracao::Decifrar(LerChave(arquivoChave, false), cifrado);
    } catch (const EConfiguracao &) {
        throw EConfiguracao(QStringLiteral("A configuração \"%1\" não confere com a chave da instalação; "
                                           "grave-a de novo na tela Configuração Fiscal.")
                                .arg(QLatin1String(chave)));
    }
}
} // namespace

QString TConfiguracao::SenhaCertificado() const {
    return DecifrarFiscal(ArquivoDaChaveFiscal, SenhaCertificadoCifrada, "Fiscal/SenhaCertificado");
}

QString TConfiguracao::Csc() const {
    return DecifrarFiscal(ArquivoDaChaveFiscal, CscCifrado, "Fiscal/Csc");
}

void TConfiguracao::GravarSegredoFiscal(const QString &arquivo, const QString &chave, const QString &valor) {
    if (chave != u"Fiscal/SenhaCertificado" && chave != u"Fiscal/Csc")
        throw EConfiguracao(QStringLiteral("Configuração desconhecida: \"%1\".").arg(chave));
    if (valor.isEmpty()) {
        GravarConfiguracoes(arquivo, [&](QSettings &s) { s.remove(chave); });
        return;
    }
    const QString arquivoChave = QFileInfo(arquivo).absolutePath() + QStringLiteral("/vareko.chave");
    const QString cifrado = Cifrar(LerChave(arquivoChave, true), valor);
    GravarConfiguracoes(arquivo, [&](QSettings &s) { s.setValue(chave, cifrado); });
}

QString TConfiguracao::Senha() const {
    return Decifrar(LerChave(ArquivoDaChave, false), SenhaCifrada);
}

void TConfiguracao::Gravar(const QString &arquivo, const QString &chave, const QString &valor) {
    if (!ChavesConhecidas().contains(chave))
        throw EConfiguracao(QStringLiteral("Configuração desconhecida: \"%1\".").arg(chave));
    GravarConfiguracoes(arquivo, [&](QSettings &s) { s.setValue(chave, valor); });
}

void TConfiguracao::GravarValidadas(const QString &arquivo, const QList<QPair<QString, QString>> &pares) {
    QList<QPair<QString, QString>> validadas;
    QStringList recusas;
    for (const auto &[chave, valor] : pares) {
        QString v = valor;
        const QString motivo = Validar(chave, v);
        if (motivo.isEmpty())
            validadas.append({chave, v});
        else
            recusas << QStringLiteral("\"%1\" = '%2': %3.").arg(chave, valor, motivo);
    }
    if (!recusas.isEmpty()) throw EConfiguracao(recusas.join(u'\n'));
    GravarConfiguracoes(arquivo, [&](QSettings &s) {
        for (const auto &[chave, valor] : validadas)
            s.setValue(chave, valor);
    });
}

void TConfiguracao::GravarSenha(const QString &arquivo, const QString &senha) {
    const QString arquivoChave = QFileInfo(arquivo).absolutePath() + QStringLiteral("/vareko.chave");
    const QString cifrada = Cifrar(LerChave(arquivoChave, true), senha);
    GravarConfiguracoes(arquivo, [&](QSettings &s) { s.setValue(QString::fromLatin1(ChaveSenha), cifrada); });
}

QString TConfiguracao::Cifrar(const QByteArray &chave, const QString &texto) {
    if (chave.size() != TamanhoChave) throw EConfiguracao(QStringLiteral("Chave de tamanho inválido."));
    const QByteArray claro = texto.toUtf8();
    QByteArray nonce(TamanhoNonce, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(nonce.data()), TamanhoNonce) != 1)
        throw EConfiguracao(QStringLiteral("Não foi possível cifrar a senha."));
    QByteArray cifrado(claro.size(), '\0');
    QByteArray tag(TamanhoTag, '\0');
    TCipherCtx c;
    int n = 0, fim = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(chave.constData());
    const auto *iv = reinterpret_cast<const unsigned char *>(nonce.constData());
    if (!c.Ctx || EVP_EncryptInit_ex(c.Ctx, EVP_aes_256_gcm(), nullptr, k, iv) != 1 ||
        EVP_EncryptUpdate(c.Ctx, reinterpret_cast<unsigned char *>(cifrado.data()), &n,
                          reinterpret_cast<const unsigned char *>(claro.constData()),
                          static_cast<int>(claro.size())) != 1 ||
        EVP_EncryptFinal_ex(c.Ctx, reinterpret_cast<unsigned char *>(cifrado.data()) + n, &fim) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.Ctx, EVP_CTRL_GCM_GET_TAG, TamanhoTag, tag.data()) != 1)
        throw EConfiguracao(QStringLiteral("Não foi possível cifrar a senha."));
    return QStringLiteral("v1:") + QString::fromLatin1((nonce + cifrado + tag).toBase64());
}

QString TConfiguracao::Decifrar(const QByteArray &chave, const QString &cifrado) {
    const auto invalida = [] {
        return EConfiguracao(
            QStringLiteral("A configuração \"Banco/SenhaCifrada\" não confere com a chave da "
                           "instalação; grave a senha do banco de novo (vareko --gravar-senha)."));
    };
    if (chave.size() != TamanhoChave || !cifrado.startsWith(QStringLiteral("v1:"))) throw invalida();
    const QByteArray dados = QByteArray::fromBase64(cifrado.mid(3).toLatin1());
    if (dados.size() < TamanhoNonce + TamanhoTag) throw invalida();
    const QByteArray nonce = dados.left(TamanhoNonce);
    const QByteArray tag = dados.right(TamanhoTag);
    const QByteArray corpo = dados.mid(TamanhoNonce, dados.size() - TamanhoNonce - TamanhoTag);
    QByteArray claro(corpo.size(), '\0');
    TCipherCtx c;
    int n = 0, fim = 0;
    QByteArray tagCopia = tag;
    if (!c.Ctx ||
        EVP_DecryptInit_ex(c.Ctx, EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char *>(chave.constData()),
                           reinterpret_cast<const unsigned char *>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(c.Ctx, reinterpret_cast<unsigned char *>(claro.data()), &n,
                          reinterpret_cast<const unsigned char *>(corpo.constData()),
                          static_cast<int>(corpo.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.Ctx, EVP_CTRL_GCM_SET_TAG, TamanhoTag, tagCopia.data()) != 1 ||
        EVP_DecryptFinal_ex(c.Ctx, reinterpret_cast<unsigned char *>(claro.data()) + n, &fim) != 1)
        throw invalida();
    return QString::fromUtf8(claro.constData(), n + fim);
}
