#include "UConfiguracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <functional>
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
    const bool sincronizado = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::fsync(fd) == 0;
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

QString Exigir(const QSettings &s, const QString &chave, const QString &arquivo) {
    const QString valor = s.value(chave).toString().trimmed();
    if (valor.isEmpty())
        throw EConfiguracao(QStringLiteral("A configuração \"%1\" não está preenchida em %2.").arg(chave, arquivo));
    return valor;
}

// A yes/no setting: "sim"/"não" (also 1/0, true/false, on/off); `padrao` when absent.
bool SimNao(const QSettings &s, const QString &chave, bool padrao, const QString &arquivo) {
    const QString valor = s.value(chave).toString().trimmed().toLower();
    if (valor.isEmpty()) return padrao;
    if (valor == u"sim" || valor == u"1" || valor == u"true" || valor == u"on") return true;
    if (valor == u"não" || valor == u"nao" || valor == u"0" || valor == u"false" || valor == u"off") return false;
    throw EConfiguracao(QStringLiteral("A configuração \"%1\" de %2 deve ser \"sim\" ou \"não\": '%3'.")
                            .arg(chave, arquivo, s.value(chave).toString()));
}

} // namespace

QString TConfiguracao::Arquivo() {
    const QString env = qEnvironmentVariable("VAREKO_CONFIG");
    if (!env.isEmpty()) return env;
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return pasta + QStringLiteral("/Vareko/vareko.conf");
}

QString TConfiguracao::ArquivoChave() {
    const QFileInfo info(Arquivo());
    return info.absolutePath() + QStringLiteral("/vareko.chave");
}

QStringList TConfiguracao::ChavesConhecidas() {
    return {QStringLiteral("Banco/Servidor"),        QStringLiteral("Banco/Socket"),
            QStringLiteral("Banco/Tls"),             QStringLiteral("Banco/TlsCa"),
            QStringLiteral("Banco/TlsVerificar"),
            QStringLiteral("Empresa/Codigo"),        QStringLiteral("Empresa/Cnpj"),
            QStringLiteral("Seguranca/PrefixoSenha"), QStringLiteral("Servicos/HostAtualizacao"),
            QStringLiteral("Servicos/BaseCep"),      QStringLiteral("Servicos/TimeoutSegundos"),
            QStringLiteral("Impressora/Dispositivo"),
            QStringLiteral("Impressora/PaginaCodigo"), QStringLiteral("Local/PastaServidor")};
}

TConfiguracao TConfiguracao::Carregar() { return Carregar(Arquivo()); }

TConfiguracao TConfiguracao::Carregar(const QString &arquivo) {
    QFileInfo info(arquivo);
    if (!info.exists())
        throw EConfiguracao(QStringLiteral("O arquivo de configuração %1 não existe.").arg(arquivo));
    QFile teste(arquivo);
    if (!teste.open(QIODevice::ReadOnly))
        throw EConfiguracao(QStringLiteral("O arquivo de configuração %1 não pode ser lido.").arg(arquivo));
    teste.close();
    QSettings s(arquivo, QSettings::IniFormat);
    if (s.status() != QSettings::NoError)
        throw EConfiguracao(QStringLiteral("O arquivo de configuração %1 está mal formado.").arg(arquivo));

    TConfiguracao c;
    c.Socket = s.value(QStringLiteral("Banco/Socket")).toString().trimmed();
    c.Servidor = c.Socket.isEmpty() ? Exigir(s, QStringLiteral("Banco/Servidor"), arquivo)
                                    : s.value(QStringLiteral("Banco/Servidor")).toString().trimmed();
    const QString cifrada = Exigir(s, QString::fromLatin1(ChaveSenha), arquivo);
    const QString arquivoChave = QFileInfo(arquivo).absolutePath() + QStringLiteral("/vareko.chave");
    c.SenhaCifrada = cifrada;
    c.ArquivoDaChave = arquivoChave;
    (void)c.Senha(); // a key that does not match is reported now, not at the first reconnection
    c.Tls = SimNao(s, QStringLiteral("Banco/Tls"), false, arquivo);
    c.TlsVerificar = SimNao(s, QStringLiteral("Banco/TlsVerificar"), true, arquivo);
    c.TlsCa = s.value(QStringLiteral("Banco/TlsCa")).toString().trimmed();
    if (c.Tls && !c.TlsCa.isEmpty() && !QFileInfo(c.TlsCa).isReadable())
        throw EConfiguracao(QStringLiteral("O certificado da configuração \"Banco/TlsCa\" de %1 não existe ou não pode "
                                           "ser lido: %2.").arg(arquivo, c.TlsCa));
    c.CodigoEmpresa = Exigir(s, QStringLiteral("Empresa/Codigo"), arquivo);
    bool ok = false;
    c.CodigoEmpresa.toInt(&ok);
    if (!ok)
        throw EConfiguracao(QStringLiteral("A configuração \"Empresa/Codigo\" de %1 não é um número inteiro: '%2'.")
                                .arg(arquivo, c.CodigoEmpresa));
    c.Cnpj = Exigir(s, QStringLiteral("Empresa/Cnpj"), arquivo);
    c.PrefixoSenha = Exigir(s, QStringLiteral("Seguranca/PrefixoSenha"), arquivo);
    if (c.PrefixoSenha.size() != 28)
        throw EConfiguracao(QStringLiteral("A configuração \"Seguranca/PrefixoSenha\" de %1 deve ter 28 caracteres.")
                                .arg(arquivo));
    c.HostAtualizacao = s.value(QStringLiteral("Servicos/HostAtualizacao")).toString().trimmed();
    c.BaseCep = s.value(QStringLiteral("Servicos/BaseCep"), QStringLiteral("https://viacep.com.br")).toString().trimmed();
    const QString timeout = s.value(QStringLiteral("Servicos/TimeoutSegundos")).toString().trimmed();
    if (!timeout.isEmpty()) {
        c.TimeoutServicos = timeout.toInt(&ok);
        if (!ok || c.TimeoutServicos < 1 || c.TimeoutServicos > 600)
            throw EConfiguracao(QStringLiteral("A configuração \"Servicos/TimeoutSegundos\" de %1 deve ser um número de "
                                               "segundos entre 1 e 600: '%2'.").arg(arquivo, timeout));
    }
    c.DispositivoImpressora =
        s.value(QStringLiteral("Impressora/Dispositivo"), QStringLiteral("/dev/usb/lp0")).toString().trimmed();
    c.PaginaCodigo = s.value(QStringLiteral("Impressora/PaginaCodigo"), QStringLiteral("pc850")).toString().trimmed();
    return c;
}

QString TConfiguracao::Senha() const { return Decifrar(LerChave(ArquivoDaChave, false), SenhaCifrada); }

void TConfiguracao::Gravar(const QString &arquivo, const QString &chave, const QString &valor) {
    if (!ChavesConhecidas().contains(chave))
        throw EConfiguracao(QStringLiteral("Configuração desconhecida: \"%1\".").arg(chave));
    GravarConfiguracoes(arquivo, [&](QSettings &s) { s.setValue(chave, valor); });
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
                          reinterpret_cast<const unsigned char *>(claro.constData()), static_cast<int>(claro.size())) != 1 ||
        EVP_EncryptFinal_ex(c.Ctx, reinterpret_cast<unsigned char *>(cifrado.data()) + n, &fim) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.Ctx, EVP_CTRL_GCM_GET_TAG, TamanhoTag, tag.data()) != 1)
        throw EConfiguracao(QStringLiteral("Não foi possível cifrar a senha."));
    return QStringLiteral("v1:") + QString::fromLatin1((nonce + cifrado + tag).toBase64());
}

QString TConfiguracao::Decifrar(const QByteArray &chave, const QString &cifrado) {
    const auto invalida = [] {
        return EConfiguracao(QStringLiteral("A configuração \"Banco/SenhaCifrada\" não confere com a chave da "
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
        EVP_DecryptInit_ex(c.Ctx, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char *>(chave.constData()),
                           reinterpret_cast<const unsigned char *>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(c.Ctx, reinterpret_cast<unsigned char *>(claro.data()), &n,
                          reinterpret_cast<const unsigned char *>(corpo.constData()), static_cast<int>(corpo.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.Ctx, EVP_CTRL_GCM_SET_TAG, TamanhoTag, tagCopia.data()) != 1 ||
        EVP_DecryptFinal_ex(c.Ctx, reinterpret_cast<unsigned char *>(claro.data()) + n, &fim) != 1)
        throw invalida();
    return QString::fromUtf8(claro.constData(), n + fim);
}
