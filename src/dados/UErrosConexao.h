#pragma once
// What the client library says when a connection cannot be opened, told in Portuguese for the store:
// what went wrong, which server (host:port or socket) and what to do next, with the library's own text
// kept at the end as "Detalhe: ...".
#include "U_Gateway.h"

#include <QString>

namespace ErrosConexao {

enum class TTipo {
    Outro,
    SenhaRecusada,   // wrong user or password (or, with TLS off, a user that must come encrypted)
    ServidorAusente, // nothing listens at the address, or the name is unknown
    SemResposta,     // something listens but did not answer in time
    AutoridadeTls,   // certificate not signed by the configured authority
    NomeTls,         // certificate without the name the settings use for the server
    ServidorSemTls,  // TLS asked for and the server cannot speak it
    Tls,             // any other failure of the encrypted link
};

// The kind of failure, from the library's error number and its text.
TTipo Classificar(unsigned erro, const QString &textoBiblioteca);
// The server may come back by itself (down, unreachable, not answering): worth waiting for.
bool ServidorIndisponivel(unsigned erro, const QString &textoBiblioteca);
// The server as the settings name it: "host:port" or "o soquete local PATH".
QString Destino(const TParametrosConexao &parametros);
// The Portuguese message for a failed connection.
QString Mensagem(unsigned erro, const QString &textoBiblioteca, const TParametrosConexao &parametros);

// What the link to the server is, as "vareko --verificar" tells it: "criptografada e verificada",
// "criptografada sem verificação" or "sem criptografia", with what to do when it is a warning.
struct TDescricaoLigacao {
    QString Texto;
    bool Aviso = false;
};
TDescricaoLigacao DescreverLigacao(const TConexao::TLigacao &ligacao, const TParametrosConexao &parametros);

} // namespace ErrosConexao
