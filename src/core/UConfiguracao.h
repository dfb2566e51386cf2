#pragma once
// The installation settings: an INI file (vareko.conf) with a key file beside it (vareko.chave,
// 32 random bytes) that enciphers the database password (AES-256-GCM).
// Two files may hold them: the till's own, /etc/vareko/vareko.conf ($VAREKO_CONFIG_SISTEMA when set),
// shared by every operator of the machine (readable by the group "vareko"), and the user's,
// $VAREKO_CONFIG when set, else ~/.config/Vareko/vareko.conf (readable only by its owner). A setting
// the user's file holds wins over the till's; the password is deciphered with the key beside the file
// it came from.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

class EConfiguracao : public std::runtime_error {
public:
    explicit EConfiguracao(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

struct TConfiguracao {
    // [Banco]
    QString Servidor;         // host name of the database server
    QString Socket;           // optional local socket (used instead of host and port when set)
    QString SenhaCifrada;     // the database password, enciphered with the installation key
    QString ArquivoDaChave;   // the installation key file that deciphers it
    bool Tls = false;         // encrypted link to the server (Banco/Tls)
    QString TlsCa;            // certificate of the authority that signed the server's (Banco/TlsCa)
    bool TlsVerificar = true; // check the server's certificate and name (Banco/TlsVerificar; on by default)
    // Deciphers the database password for the moment of connecting; EConfiguracao when it cannot.
    QString Senha() const;
    // [Empresa]
    QString CodigoEmpresa; // kept as typed; the login converts it to a whole number
    QString Cnpj;
    // [Seguranca]
    QString PrefixoSenha; // the 28-character password-hash prefix
    // [Servicos]
    QString HostAtualizacao;  // the maker's update service host, e.g. "atualizacao.vareko.com.br"
    QString BaseCep;          // the postal-code service base address, e.g. "https://viacep.com.br"
    int TimeoutServicos = 10; // seconds a web service request may take
    // [Impressora]
    QString DispositivoImpressora; // e.g. "/dev/usb/lp0"
    QString PaginaCodigo;          // e.g. "pc850"
    // [Fiscal]: each till's own means of signing the NFC-e. The secrets are kept enciphered with the
    // installation key beside the file they came from, deciphered only for the moment of use.
    QString Certificado;             // the A1 certificate, a PKCS#12 file read where it is
    QString CaServico;               // the state's services' authorities (PEM); empty: the system's
    QString SenhaCertificadoCifrada; // Fiscal/SenhaCertificado
    QString CscCifrado;              // Fiscal/Csc: the CSC token
    QString ArquivoDaChaveFiscal;    // the key that deciphers them
    // The certificate's password and the CSC token; empty when not set; EConfiguracao when they cannot
    // be deciphered.
    QString SenhaCertificado() const;
    QString Csc() const;

    static QString Arquivo();        // the user's settings file
    static QString ArquivoSistema(); // the till's settings file, for every user of the machine
    static QString ArquivoChave();
    // The settings files that exist, the till's first: the later wins setting by setting.
    static QStringList ArquivosEmUso();
    // The group whose members (the operators) may read the till's settings and key.
    static QString GrupoSistema() { return QStringLiteral("vareko"); }
    // Reads and checks the settings (the files in use, or one file); EConfiguracao with a message
    // naming the file or the setting and the command that mends it.
    static TConfiguracao Carregar();
    static TConfiguracao Carregar(const QString &arquivo);
    static TConfiguracao Carregar(const QStringList &arquivos);

    // Writes one plain setting ("Secao/Chave"); EConfiguracao for an unknown key or an unwritable file.
    static void Gravar(const QString &arquivo, const QString &chave, const QString &valor);
    // Checks a value for `chave`: the reason it cannot be stored, or empty with `valor` put in the
    // form the file keeps (yes/no as "sim"/"não", a code as a plain number, a path made absolute).
    static QString Validar(const QString &chave, QString &valor);
    // Checks every pair and writes them all at once; nothing is written when one is refused
    // (EConfiguracao listing the refusals, one per line).
    static void GravarValidadas(const QString &arquivo, const QList<QPair<QString, QString>> &pares);
    // A yes/no value: sim/não, s/n, yes/no, y, true/false, 1/0, on/off, in any case.
    static std::optional<bool> LerSimNao(const QString &valor);
    static QString ValoresSimNao();
    // Enciphers `senha` with the installation key (created when missing) and writes it.
    static void GravarSenha(const QString &arquivo, const QString &senha);
    static QStringList ChavesConhecidas();
    // Enciphers a fiscal secret ("Fiscal/SenhaCertificado" or "Fiscal/Csc") with the installation key
    // beside `arquivo` (created when missing) and writes it; an empty value removes it.
    static void GravarSegredoFiscal(const QString &arquivo, const QString &chave, const QString &valor);

    // Enciphering with an explicit key (32 bytes), for the settings file and its tests.
    static QString Cifrar(const QByteArray &chave, const QString &texto);
    static QString Decifrar(const QByteArray &chave, const QString &cifrado); // EConfiguracao when forged
};
