#pragma once
// The stored-procedure gateway on MariaDB Connector/C.
//
// TConexao is the program's one connection (DM->Conn). TQuery is created for one call and freed at its
// end: its text is a call text such as "Call SP_ConsultaUsuario (:Codigo,:CodEmpresa,:CodCnpj) ", whose
// :Name placeholders become a server-side prepared statement; values are bound by name (names match
// without regard to case), never spliced into the SQL. Every call holds the connection's lock for its
// whole run, so a call from another thread (the till's connection probe) can never overlap it.
// Errors are thrown as EBancoDados; a lost connection fails the call and the next call reconnects.
// Every connection and reconnection sets the session's sql_mode strict (the server's other flags kept),
// so a value that does not fit a parameter is refused on any server instead of being cut.
#include "UMemTable.h"
#include "UMoeda.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

struct st_mysql;
struct st_mysql_stmt;

class EBancoDados : public std::runtime_error {
public:
    EBancoDados(const QString &mensagem, unsigned codigo = 0, bool conexaoPerdida = false)
        : std::runtime_error(mensagem.toStdString()), Codigo(codigo), ConexaoPerdida(conexaoPerdida) {}
    unsigned Codigo;     // the server's or client's error number, 0 for the gateway's own errors
    bool ConexaoPerdida; // the connection went away (the next call reconnects)
    QString Mensagem() const { return QString::fromStdString(what()); }
};

// A fault of the program in using the gateway (an unknown parameter name, a call without a result
// read as a data set, a transaction misused): never a state of the server, so never swallowed.
class EFalhaPrograma : public EBancoDados {
public:
    using EBancoDados::EBancoDados;
};

// What a caught call ran into.
enum class TTipoFalha { Nenhuma, ConexaoPerdida, Recusa, Servidor };
struct TFalha {
    TTipoFalha Tipo = TTipoFalha::Nenhuma;
    unsigned Codigo = 0;
    QString Mensagem; // the server's or the procedure's text
    QString Chamada;  // the procedure called
};

struct TParametrosConexao {
    // The server, or several (the nodes of a cluster): "host", "host:port" or "[v6 address]:port",
    // separated by commas, semicolons or blanks; an entry without a port takes Porta.
    QString Servidor = QStringLiteral("localhost");
    unsigned Porta = 3306;
    QString Socket; // a local socket (or several, separated by commas) instead of host and port, when set
    QString Banco = QStringLiteral("lumetra");
    QString Usuario = QStringLiteral("lumetra");
    std::function<QString()> Senha; // asked at every (re)connection; the password is not kept
    unsigned TimeoutConexao = 5;    // seconds
    unsigned TimeoutLeitura = 60;
    unsigned TimeoutEscrita = 60;
    // An encrypted link (TLS) to the server: when on, a server that cannot speak TLS is refused;
    // TlsCa is the certificate of the authority that signed the server's (empty: the system's);
    // TlsVerificar checks the server's certificate and name against it.
    bool Tls = false;
    QString TlsCa;
    bool TlsVerificar = true;

    // One set of parameters per server of the list, in its order (a single server: one, as it is).
    std::vector<TParametrosConexao> Nos() const;
};

class TConexao {
public:
    TConexao();
    ~TConexao();
    TConexao(const TConexao &) = delete;
    TConexao &operator=(const TConexao &) = delete;

    void Configurar(TParametrosConexao parametros);
    // Changes of this connection go to the program's log (a watcher's second session keeps quiet).
    bool Registrar = true;
    // The server as the settings name it: "host:port" or the socket's path (with several servers,
    // the one this link is on, or the whole list while there is no link).
    QString Destino() const;
    void Conectar(); // EBancoDados when the server cannot be reached or refuses
    void Desconectar();
    bool Conectado() const; // never waits for a call under way
    // The settings, for a second session of the same user; Geracao changes with each Configurar.
    const TParametrosConexao &Parametros() const { return FParametros; }
    unsigned Geracao() const { return FGeracao; }
    // The server failed on another session: check this link before the next call (any thread).
    void MarcarSuspeita() { FSuspeita = true; }

    // The one transaction: start, commit, roll back. A connection lost inside a transaction makes
    // Commit fail (the server has rolled the work back), and every call until Commit or Rollback
    // ends the transaction fails too, instead of reconnecting and running outside it.
    void StartTransaction();
    void Commit();
    void Rollback(); // never throws
    bool InTransaction() const;

    // What the open link is (connecting first when needed): the server's version and the TLS cipher
    // (empty when the link is not encrypted).
    struct TLigacao {
        QString VersaoServidor;
        QString Cifra;
    };
    TLigacao Ligacao();

    // A direct statement without parameters or result (the till's "SELECT 1" probe reads and drops it).
    void ExecutarDireto(const QString &sql);
    // Whether the server answering may serve the program: a plain server always; a node of a Galera
    // cluster only while it is synced within the cluster's primary component (a node cut off from
    // the others still answers, but refuses calls or holds what the others no longer agree on).
    // EBancoDados when it does not answer. With several servers, a node that may not serve is left
    // for the next one that may (true when there is one).
    bool ServidorPronto();
    // The same, giving up (false) when the connection stays busy longer than `espera`; false also on error.
    bool TentarExecutarDireto(const QString &sql, std::chrono::milliseconds espera);

    // The answer time-out (seconds) of the calls to come, on the open connection too.
    void TempoLeitura(unsigned segundos);
    unsigned TempoLeitura() const;

    // --- for TQuery ---
    std::unique_lock<std::timed_mutex> Travar() { return std::unique_lock<std::timed_mutex>(FTrava); }
    // The prepared statement of `sql`, prepared once per connection; the lock must be held.
    st_mysql_stmt *Preparar(const QByteArray &sql);
    // The client library's handle (connected), for measuring tools; the lock must be held.
    st_mysql *Nativa() {
        GarantirConexao();
        return FMysql;
    }
    // Inside a transaction begun with StartTransaction; the lock must be held.
    bool EmTransacaoTravada() const { return FEmTransacao; }
    // How many servers the settings list (1 for a single server).
    size_t Servidores() const { return FParametros.Nos().size(); }
    // Records an error of the connection or of a statement; throws EBancoDados.
    [[noreturn]] void Falhar(st_mysql_stmt *stmt);

private:
    void GarantirConexao();
    void FecharInterno();
    void MarcarPerdida(); // the link went away: the next call reconnects
    [[noreturn]] void FalharConexao();
    void ExecutarSemTrava(const QString &sql);
    void ConectarNo(const TParametrosConexao &no);
    void ProntoParaChamadas(const TParametrosConexao &no);
    void ServidorProntoSemTrava(bool &galera, bool &pronto);

    // With several servers: the one this link is on (or was, when lost), and how many there are.
    size_t FNo = 0;
    size_t FNos = 1;
    QString FDestinoAtual;

    TParametrosConexao FParametros;
    st_mysql *FMysql = nullptr;
    bool FPerdida = false;
    std::atomic<bool> FConectado{false}; // connected and not lost, for readers that must not wait
    std::atomic<bool> FSuspeita{false};
    std::atomic<unsigned> FGeracao{0};
    bool FEmTransacao = false;
    std::map<QByteArray, st_mysql_stmt *> FPreparados;
    mutable std::timed_mutex FTrava;
};

// A longer answer time-out for the calls made while it lives (reports that read much); the
// connection's own comes back after them.
class TLeituraLonga {
public:
    TLeituraLonga(TConexao &conexao, unsigned segundos);
    ~TLeituraLonga();
    TLeituraLonga(const TLeituraLonga &) = delete;
    TLeituraLonga &operator=(const TLeituraLonga &) = delete;

private:
    TConexao &FConexao;
    unsigned FAnterior;
};

enum class TTipoParametro { Nulo, Texto, Inteiro, Real, Moeda, DataHora };

class TParametro {
public:
    explicit TParametro(QString nome) : FNome(std::move(nome)) {}
    const QString &Nome() const { return FNome; }
    TTipoParametro Tipo() const { return FTipo; }
    const QVariant &Valor() const { return FValor; }

    void SetAsString(const QString &v);
    void SetAsInteger(qint64 v);
    void SetAsFloat(double v);
    void SetAsCurrency(double v); // rounded to four decimals, ties to even
    void SetAsMoeda(TMoeda v);
    void SetAsDateTime(double dias); // days since 30/12/1899
    void Clear();                    // null

private:
    QString FNome;
    TTipoParametro FTipo = TTipoParametro::Nulo;
    QVariant FValor;
};

class TQuery {
public:
    explicit TQuery(TConexao &conexao);
    ~TQuery();
    TQuery(const TQuery &) = delete;
    TQuery &operator=(const TQuery &) = delete;

    // Sets the text and finds its :Name placeholders (outside quotes; "::" is a literal colon).
    void SetSQL(const QString &texto);
    const QString &SQL() const { return FTexto; }
    const QByteArray &SQLPreparado() const { return FPreparado; }
    // The parameter of that name, matched without regard to case; EBancoDados when the text has none.
    TParametro &ParamByName(const QString &nome);
    int ParamCount() const { return static_cast<int>(FParametros.size()); }

    void ExecSQL(); // runs the call; any result sets are read and dropped
    void Open();    // runs the call and keeps its first result set (columns even when it has no row)

    // The result of Open, read in place (first row current) ...
    TMemTable &Resultado() { return FResultado; }
    TCampo FieldByName(const QString &nome) const { return FResultado.FieldByName(nome); }
    bool IsEmpty() const { return FResultado.IsEmpty(); }
    // ... or moved into a memory table, which it replaces structure and rows (first row current).
    void CopiarPara(TMemTable &destino);

    static int Vivas() { return FVivas.load(); } // query objects alive now (tests check they are freed)

    // How many times a call that is a transaction of its own runs when a concurrent commit refuses it
    // (a deadlock, or on a Galera cluster another node's commit of the same rows first).
    static constexpr int TentativasConflito = 3;

private:
    void Executar(bool lerResultado);
    void ExecutarUmaVez(st_mysql_stmt *stmt, bool lerResultado);
    // The current result set of the statement, whole, into columns and cells (row by row).
    void LerConjunto(st_mysql_stmt *stmt, unsigned campos, std::vector<TColuna> &colunas,
                     std::vector<QVariant> &celulas);
    TConexao &FConexao;
    QString FTexto;
    QByteArray FPreparado;
    std::vector<TParametro> FParametros; // one per distinct name
    std::vector<int> FPosicoes;          // parameter index of each '?', in order
    TMemTable FResultado;
    static std::atomic<int> FVivas;
};

// The shapes every model operation takes: set the parameters, run, and for an Open load the result.
namespace Gateway {
using TParametrizar = std::function<void(TQuery &)>;
void Executar(TConexao &conexao, const QString &texto, const TParametrizar &parametros);
void AbrirEm(TConexao &conexao, TMemTable &destino, const QString &texto, const TParametrizar &parametros);
// The caught forms: false when the server failed or refused, the memory table left as it was; what
// was caught is kept (UltimaFalha) and logged. A fault of the program (EFalhaPrograma, or any other
// exception) is logged and raised.
bool TentarExecutar(TConexao &conexao, const QString &texto, const TParametrizar &parametros);
bool TentarAbrirEm(TConexao &conexao, TMemTable &destino, const QString &texto,
                   const TParametrizar &parametros);
// What the last caught call of this thread ran into (Tipo Nenhuma after a success).
const TFalha &UltimaFalha();
// For models that run several steps as one: runs `chamada`; false on any error, with a procedure's
// own refusal kept in `recusa` (emptied first) and what was caught logged.
bool TentarGuardandoRecusa(QString &recusa, const std::function<void()> &chamada);
// Logs what a model's own catch caught, as the caught forms do; `chamada` is the call text or the
// procedure's name (empty: the last call text set on this thread); `erro` null for an exception that
// is not a std::exception.
void RegistrarFalha(const std::exception *erro, const QString &chamada = QString());
// The procedure a call text calls ("Call SP_X (:A)" -> "SP_X").
QString NomeDaChamada(const QString &texto);
} // namespace Gateway
