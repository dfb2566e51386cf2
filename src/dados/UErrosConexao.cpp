/*
 * Turns a failed connection's error number and library text into a TTipo, and that into a message
 * for the operator. Classificar is the one place where failures are told apart: Mensagem picks its
 * wording from it and ServidorIndisponivel its yes or no, so a change there alters both.
 * DescreverLigacao is separate and works on a link that did open, comparing the cipher in use with
 * the settings. The functions keep no state.
 */
#include "UErrosConexao.h"

#include <errmsg.h>
#include <mysqld_error.h>

namespace ErrosConexao {

namespace {
// Ignores case, so "Timed out" and "timed out" both match.
bool Tem(const QString &texto, const char *trecho) {
    return texto.contains(QLatin1String(trecho), Qt::CaseInsensitive);
}
} // namespace

// The time-out test comes before the switch because it must win over the number:
// CR_CONN_HOST_ERROR with "Connection timed out" gives SemResposta, while the same number with
// "Connection refused" goes on to ServidorAusente. The text also wins over a TLS number, so a
// handshake that timed out is not reported as a certificate problem.
TTipo Classificar(unsigned erro, const QString &texto) {
    // A time-out reads the same under several numbers: the handshake never came, or the
    // operating system gave up waiting (ETIMEDOUT, 110).
    if (erro == CR_SERVER_LOST || Tem(texto, "timed out") || Tem(texto, "system error: 110"))
        return TTipo::SemResposta;
    switch (erro) {
    case ER_ACCESS_DENIED_ERROR:
    case ER_ACCESS_DENIED_NO_PASSWORD_ERROR:
        return TTipo::SenhaRecusada;
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
        return TTipo::ServidorAusente;
    case CR_SSL_CONNECTION_ERROR:
        // One error number covers many TLS failures, so the text decides, and the order of the
        // tests matters. A text such as "certificate verify failed: hostname mismatch" fits both
        // the name and the authority phrases; the name is tested first, so it gives NomeTls and
        // the operator is sent to Banco/Servidor instead of the authority's file.
        if (Tem(texto, "does not support") || Tem(texto, "not support ssl") || Tem(texto, "not support tls"))
            return TTipo::ServidorSemTls;
        // The library's own check of the name the certificate carries.
        if (Tem(texto, "Validation of SSL server certificate failed") || Tem(texto, "hostname") ||
            Tem(texto, "host name") || Tem(texto, "mismatch"))
            return TTipo::NomeTls;
        // OpenSSL's verdicts on the chain of authorities.
        if (Tem(texto, "self-signed") || Tem(texto, "self signed") || Tem(texto, "issuer") ||
            Tem(texto, "certificate verify failed") || Tem(texto, "unknown ca"))
            return TTipo::AutoridadeTls;
        // A TLS failure whose text fits none of the phrases, so the message names both the
        // certificate and the authority as things to check.
        return TTipo::Tls;
    default:
        return TTipo::Outro;
    }
}

// A refused password, a TLS failure or an unclassified error gives false, since waiting alone is
// not expected to cure it. A TLS error whose text says "timed out" still gives true, because
// Classificar calls it SemResposta.
bool ServidorIndisponivel(unsigned erro, const QString &textoBiblioteca) {
    const TTipo tipo = Classificar(erro, textoBiblioteca);
    return tipo == TTipo::ServidorAusente || tipo == TTipo::SemResposta;
}

QString Destino(const TParametrosConexao &p) {
    // A socket takes precedence over host and port, which are then left out. With no socket,
    // Servidor "loja" and Porta 3306 give "loja:3306".
    if (!p.Socket.isEmpty()) return QStringLiteral("o soquete local %1").arg(p.Socket);
    return QStringLiteral("%1:%2").arg(p.Servidor).arg(p.Porta);
}

QString Mensagem(unsigned erro, const QString &textoBiblioteca, const TParametrosConexao &p) {
    const QString destino = Destino(p);
    // An empty TlsCa stands for the system's authorities, so the message says that instead of
    // showing an empty name.
    const QString ca = p.TlsCa.isEmpty() ? QStringLiteral("as do sistema") : p.TlsCa;
    QString texto;
    switch (Classificar(erro, textoBiblioteca)) {
    case TTipo::SenhaRecusada:
        texto =
            QStringLiteral("O servidor do banco de dados (%1) recusou o usuário ou a senha \"%2\". Grave a "
                           "senha correta com: vareko --gravar-senha")
                .arg(destino, p.Usuario);
        // The server answers the same to a user that must come encrypted: with TLS off that is
        // as likely a cause, and the library cannot tell them apart.
        if (!p.Tls)
            texto +=
                QStringLiteral(". Se a senha estiver certa, o servidor pode exigir conexão criptografada "
                               "(Banco/Tls): ligue Banco/Tls e informe Banco/TlsCa");
        // Added here and not in the literals, because the hint about encryption may come between
        // the first sentence and its full stop.
        texto += u'.';
        break;
    case TTipo::ServidorAusente:
        // Two wordings, since the setting to check differs: Banco/Servidor for a network address,
        // Banco/Socket for a local socket.
        texto =
            p.Socket.isEmpty()
                ? QStringLiteral("Não foi possível chegar ao servidor do banco de dados %1 (servidor %2, "
                                 "porta %3): confira se o servidor está ligado e na rede, e o nome e a "
                                 "porta em Banco/Servidor.")
                      .arg(destino, p.Servidor)
                      .arg(p.Porta)
                : QStringLiteral("Não foi possível chegar ao servidor do banco de dados pelo soquete local "
                                 "%1: confira se o servidor está ligado e se o soquete está certo em "
                                 "Banco/Socket.")
                      .arg(p.Socket);
        break;
    case TTipo::SemResposta:
        texto =
            QStringLiteral("O servidor do banco de dados (%1) não respondeu a tempo: confira se o servidor "
                           "está ligado, na rede e sem travamento, e tente de novo.")
                .arg(destino);
        break;
    case TTipo::AutoridadeTls:
        texto = QStringLiteral(
                    "O certificado do servidor do banco de dados (%1) não foi assinado pela autoridade "
                    "certificadora configurada (Banco/TlsCa: %2): confira o arquivo da autoridade "
                    "que assinou o certificado do servidor.")
                    .arg(destino, ca);
        break;
    case TTipo::NomeTls:
        texto = QStringLiteral("O certificado do servidor do banco de dados (%1) não traz o nome \"%2\": "
                               "Banco/Servidor deve ser um nome que o certificado do servidor traz.")
                    .arg(destino, p.Servidor);
        break;
    case TTipo::ServidorSemTls:
        texto = QStringLiteral("O servidor do banco de dados (%1) não aceita conexão criptografada (TLS), e "
                               "Banco/Tls a exige: configure o TLS no servidor (certificado e chave).")
                    .arg(destino);
        break;
    case TTipo::Tls:
        texto =
            QStringLiteral("Não foi possível abrir a conexão criptografada (TLS) com o servidor do banco de "
                           "dados (%1): confira o certificado do servidor e a autoridade certificadora "
                           "configurada (Banco/TlsCa: %2).")
                .arg(destino, ca);
        break;
    case TTipo::Outro:
        texto = QStringLiteral("Não foi possível conectar ao servidor do banco de dados (%1).").arg(destino);
        break;
    }
    // Each case above ends its text with a full stop, so the detail can follow as a sentence of
    // its own. With no library text the label is left out too.
    if (!textoBiblioteca.isEmpty()) texto += QStringLiteral(" Detalhe: ") + textoBiblioteca;
    return texto;
}

TDescricaoLigacao DescreverLigacao(const TConexao::TLigacao &ligacao, const TParametrosConexao &parametros) {
    // The cipher of the open link decides, not the Tls setting: a link with no cipher is described
    // as unencrypted even when the settings ask for TLS.
    if (ligacao.Cifra.isEmpty()) {
        // The same lack of encryption is a warning only over the network; on a local socket Aviso
        // stays false because the data does not leave the machine.
        if (!parametros.Socket.isEmpty())
            return {QStringLiteral("sem criptografia (soquete local desta máquina, fora da rede)"), false};
        return {QStringLiteral("sem criptografia: senhas e vendas passam em claro pela rede; ligue a "
                               "criptografia (vareko --configurar Banco/Tls=sim Banco/TlsCa=ARQUIVO)"),
                true};
    }
    // The connection was opened with the check on: the certificate and the name were verified.
    if (parametros.Tls && parametros.TlsVerificar)
        return {QStringLiteral("criptografada e verificada (%1, autoridade: %2)")
                    .arg(ligacao.Cifra,
                         parametros.TlsCa.isEmpty() ? QStringLiteral("as do sistema") : parametros.TlsCa),
                false};
    // Reached with a cipher in use but Tls or TlsVerificar off. This includes a link that came out
    // encrypted although the settings did not ask for it.
    return {QStringLiteral("criptografada sem verificação (%1): não se confere quem responde; ligue a "
                           "verificação (vareko --configurar Banco/TlsVerificar=sim Banco/TlsCa=ARQUIVO)")
                .arg(ligacao.Cifra),
            true};
}

} // namespace ErrosConexao
