#pragma once
// The installation settings: an INI file (vareko.conf) with a key file beside it (vareko.chave,
// 32 random bytes, readable only by its owner) that enciphers the database password (AES-256-GCM).
// The file is $VAREKO_CONFIG when set, else vareko.conf in the user's configuration folder
// (~/.config/Vareko/vareko.conf).
#include <QString>
#include <QStringList>
#include <stdexcept>

class EConfiguracao : public std::runtime_error {
public:
    explicit EConfiguracao(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

struct TConfiguracao {
    // [Banco]
    QString Servidor;          // host name of the database server
    QString Socket;            // optional local socket (used instead of host and port when set)
    QString SenhaCifrada;      // the database password, enciphered with the installation key
    QString ArquivoDaChave;    // the installation key file that deciphers it
    bool Tls = false;          // encrypted link to the server (Banco/Tls)
    QString TlsCa;             // certificate of the authority that signed the server's (Banco/TlsCa)
    bool TlsVerificar = true;  // check the server's certificate and name (Banco/TlsVerificar; on by default)
    // Deciphers the database password for the moment of connecting; EConfiguracao when it cannot.
    QString Senha() const;
    // [Empresa]
    QString CodigoEmpresa;     // kept as typed; the login converts it to a whole number
    QString Cnpj;
    // [Seguranca]
    QString PrefixoSenha;      // the 28-character password-hash prefix
    // [Servicos]
    QString HostAtualizacao;   // the maker's update service host, e.g. "atualizacao.vareko.com.br"
    QString BaseCep;           // the postal-code service base address, e.g. "https://viacep.com.br"
    int TimeoutServicos = 10;  // seconds a web service request may take
    // [Impressora]
    QString DispositivoImpressora; // e.g. "/dev/usb/lp0"
    QString PaginaCodigo;          // e.g. "pc850"

    static QString Arquivo();
    static QString ArquivoChave();
    // Reads and checks the settings; EConfiguracao with a message naming the file or the setting.
    static TConfiguracao Carregar();
    static TConfiguracao Carregar(const QString &arquivo);

    // Writes one plain setting ("Secao/Chave"); EConfiguracao for an unknown key or an unwritable file.
    static void Gravar(const QString &arquivo, const QString &chave, const QString &valor);
    // Enciphers `senha` with the installation key (created when missing) and writes it.
    static void GravarSenha(const QString &arquivo, const QString &senha);
    static QStringList ChavesConhecidas();

    // Enciphering with an explicit key (32 bytes), for the settings file and its tests.
    static QString Cifrar(const QByteArray &chave, const QString &texto);
    static QString Decifrar(const QByteArray &chave, const QString &cifrado); // EConfiguracao when forged
};
