#include "U_Gateway.h"

#include "UDataHora.h"
#include "UErrosConexao.h"
#include "UMemoria.h"
#include "URegistro.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstring>
#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <ma_pvio.h> // after mysql.h: the transport's time-out setter, for a connection already open
#include <poll.h>

std::atomic<int> TQuery::FVivas{0};

namespace {

// Every connection runs strict, whatever the server's default: a parameter value too long or too large
// for a procedure's parameter is converted under the caller's mode, and a permissive mode would cut or
// clamp it with only a warning. The server's other flags are kept.
const char *const ModoSql = "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@GLOBAL.sql_mode, ''), "
                            "'STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION')";

bool ErroDeConexao(unsigned erro) {
    return erro == CR_SERVER_GONE_ERROR || erro == CR_SERVER_LOST || erro == CR_CONN_HOST_ERROR ||
           erro == CR_CONNECTION_ERROR || erro == CR_SERVER_LOST_EXTENDED ||
           erro == CR_COMMANDS_OUT_OF_SYNC || erro == ER_CONNECTION_KILLED || erro == ER_SERVER_SHUTDOWN ||
           erro == ER_NET_READ_INTERRUPTED || erro == ER_NET_WRITE_INTERRUPTED ||
           erro == ER_NET_ERROR_ON_WRITE || erro == ER_NET_READ_ERROR ||
           erro == ER_UNKNOWN_COM_ERROR; // a node of a cluster that left its primary component
}

// The clock time exactly as the value holds it. It does not go through the local time zone: a time
// that a daylight-saving change skipped (00:00 of a day when the clock jumped to 01:00) is still a valid
// DATETIME and must reach the server unchanged.
MYSQL_TIME ParaMysqlTime(double dias) {
    MYSQL_TIME t;
    std::memset(&t, 0, sizeof t);
    t.time_type = MYSQL_TIMESTAMP_DATETIME;
    QDate data;
    int ms = 0;
    if (!DataHora::Decode(dias, data, ms)) return t;
    t.year = static_cast<unsigned>(data.year());
    t.month = static_cast<unsigned>(data.month());
    t.day = static_cast<unsigned>(data.day());
    t.hour = static_cast<unsigned>(ms / 3600000);
    t.minute = static_cast<unsigned>(ms / 60000 % 60);
    t.second = static_cast<unsigned>(ms / 1000 % 60);
    t.second_part = static_cast<unsigned long>(ms % 1000) * 1000UL;
    return t;
}

QVariant DeMysqlTime(const MYSQL_TIME &t) {
    double dias = 0;
    if (t.time_type == MYSQL_TIMESTAMP_TIME) {
        dias = (t.hour * 3600.0 + t.minute * 60.0 + t.second + t.second_part / 1e6) / 86400.0;
        return t.neg ? -dias : dias;
    }
    if (t.year == 0 && t.month == 0 && t.day == 0) return 0.0; // the zero date: no date
    dias = DataHora::Encode(static_cast<int>(t.year), static_cast<int>(t.month), static_cast<int>(t.day),
                            static_cast<int>(t.hour), static_cast<int>(t.minute), static_cast<int>(t.second),
                            static_cast<int>(t.second_part / 1000));
    return dias;
}

TTipoCampo TipoDoCampo(const MYSQL_FIELD &f) {
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
    case MYSQL_TYPE_BIT:
        return TTipoCampo::Inteiro;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return TTipoCampo::Real;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return f.decimals <= 4 ? TTipoCampo::Moeda : TTipoCampo::Real;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_NEWDATE:
        return TTipoCampo::DataHora;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
        return f.charsetnr == 63 && (f.flags & BINARY_FLAG) && f.type != MYSQL_TYPE_STRING
                   ? TTipoCampo::Bytes
                   : TTipoCampo::Texto;
    default:
        return TTipoCampo::Texto;
    }
}

// Room for a result's cells; a long list is backed by large pages (see UMemoria.h).
void ReservarCelulas(std::vector<QVariant> &celulas, size_t quantas) {
    celulas.reserve(quantas);
    Memoria::PedirPaginasGrandes(celulas.data(), quantas * sizeof(QVariant));
}

// One column's fetch buffer.
struct TBuffer {
    TTipoCampo Tipo = TTipoCampo::Texto;
    bool Bit = false;
    bool SemSinal = false;
    long long Inteiro = 0;
    double Real = 0;
    MYSQL_TIME Tempo{};
    QByteArray Bytes;
    unsigned long Comprimento = 0;
    my_bool Nulo = 0;
    my_bool Erro = 0;
};

} // namespace

// --- TParametrosConexao ---------------------------------------------------------------------------

std::vector<TParametrosConexao> TParametrosConexao::Nos() const {
    std::vector<TParametrosConexao> nos;
    if (!Socket.trimmed().isEmpty()) {
        for (const QString &s : Socket.split(u',', Qt::SkipEmptyParts)) {
            nos.push_back(*this);
            nos.back().Socket = s.trimmed();
        }
        return nos;
    }
    static const QRegularExpression separador(QStringLiteral("[,;\\s]+"));
    // "[v6]:port", "[v6]", "host:port", "host", or a bare v6 address (more than one colon)
    static const QRegularExpression entrada(QStringLiteral("^(?:\\[([^\\]]+)\\]|([^:]+))(?::(\\d{1,5}))?$"));
    for (const QString &e : Servidor.split(separador, Qt::SkipEmptyParts)) {
        TParametrosConexao no = *this;
        const QRegularExpressionMatch m = entrada.match(e);
        if (m.hasMatch()) {
            no.Servidor = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            if (!m.captured(3).isEmpty()) no.Porta = m.captured(3).toUInt();
        } else {
            no.Servidor = e;
        }
        nos.push_back(no);
    }
    if (nos.empty()) nos.push_back(*this);
    return nos;
}

// --- TConexao ------------------------------------------------------------------------------------

TConexao::TConexao() = default;

TConexao::~TConexao() {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    FecharInterno();
}

void TConexao::Configurar(TParametrosConexao parametros) {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    FecharInterno();
    FParametros = std::move(parametros);
    FNo = 0; // new settings: from the first server of the list
    ++FGeracao;
}

void TConexao::Conectar() {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    FecharInterno();
    GarantirConexao();
}

void TConexao::Desconectar() {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    FecharInterno();
}

bool TConexao::Conectado() const {
    return FConectado; // a state, read without waiting for a call under way
}

bool TConexao::InTransaction() const {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    return FEmTransacao;
}

QString TConexao::Destino() const {
    if (!FDestinoAtual.isEmpty() && (FMysql || FPerdida)) return FDestinoAtual;
    QStringList nomes;
    for (const TParametrosConexao &no : FParametros.Nos())
        nomes << (no.Socket.isEmpty() ? QStringLiteral("%1:%2").arg(no.Servidor).arg(no.Porta) : no.Socket);
    return nomes.join(QStringLiteral(", "));
}

TConexao::TLigacao TConexao::Ligacao() {
    const auto trava = Travar();
    GarantirConexao();
    const char *cifra = mysql_get_ssl_cipher(FMysql);
    return {QString::fromUtf8(mysql_get_server_info(FMysql)), cifra ? QString::fromLatin1(cifra) : QString()};
}

void TConexao::MarcarPerdida() {
    if (Registrar && !FPerdida)
        Registro::Escrever(QStringLiteral("conexão"), QStringLiteral("perdida com ") + Destino());
    FPerdida = true;
    FConectado = false;
}

void TConexao::FecharInterno() {
    for (auto &[sql, stmt] : FPreparados)
        mysql_stmt_close(stmt);
    FPreparados.clear();
    if (FMysql) mysql_close(FMysql);
    FMysql = nullptr;
    FPerdida = false;
    FConectado = false;
    FEmTransacao = false;
}

namespace {

// With several servers, whether the server has closed this idle link (it died, or a node left the
// cluster and shut its clients out): between calls nothing may be waiting to be read, so anything
// readable, or a hang-up, means the link is gone. One look, no waiting.
bool LigacaoFechadaPeloServidor(MYSQL *mysql) {
    const my_socket fd = mysql_get_socket(mysql);
    if (fd == MARIADB_INVALID_SOCKET) return true;
    pollfd p{static_cast<int>(fd), static_cast<short>(POLLIN | POLLRDHUP), 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace

void TConexao::GarantirConexao() {
    // The server was seen failing from elsewhere (the till's watcher): this link may have died with
    // it without knowing; one round trip tells before a call is sent on it.
    if (FSuspeita.exchange(false) && FMysql && !FPerdida && mysql_ping(FMysql) != 0) MarcarPerdida();
    // With a list, a link whose server went away is left for the next server before a call is sent
    // on it, so the call itself is not lost (a single server keeps failing the one call).
    if (FNos > 1 && FMysql && !FPerdida && LigacaoFechadaPeloServidor(FMysql)) MarcarPerdida();
    if (FMysql && !FPerdida) return;
    if (FEmTransacao) {
        // The server rolled the transaction back with the old connection; the caller must learn it.
        // The transaction stays marked until Commit or Rollback ends it, so that no later call (the
        // till's probe included) reconnects and lets the rest of the transaction run on its own.
        FecharInterno();
        FEmTransacao = true;
        throw EBancoDados(QStringLiteral("A conexão com o servidor foi perdida durante a transação."),
                          CR_SERVER_LOST, true);
    }
    // A link lost on one server moves to the next; otherwise the list is tried from the server
    // last used (the first, at the start), each once.
    const bool perdida = FPerdida;
    FecharInterno();
    const std::vector<TParametrosConexao> nos = FParametros.Nos();
    FNos = nos.size();
    const size_t inicio = (FNo + (perdida ? 1 : 0)) % FNos;
    QString falhas;
    for (size_t k = 0; k < FNos; ++k) {
        const size_t i = (inicio + k) % FNos;
        try {
            ConectarNo(nos[i]);
            FNo = i;
            return;
        } catch (const EBancoDados &e) {
            if (FNos == 1) throw;
            if (falhas.isEmpty()) falhas = e.Mensagem();
        }
    }
    throw EBancoDados(QStringLiteral("Nenhum dos servidores do banco de dados em Banco/Servidor respondeu "
                                     "(%1). %2")
                          .arg(Destino(), falhas),
                      CR_CONN_HOST_ERROR, true);
}

// Opens the link to one server of the list; EBancoDados when it cannot be reached, refuses, or is a
// node of a cluster that may not serve the program now.
void TConexao::ConectarNo(const TParametrosConexao &no) {
    FMysql = mysql_init(nullptr);
    if (!FMysql) throw EBancoDados(QStringLiteral("Memória insuficiente para a conexão."));
    const unsigned int tc = no.TimeoutConexao, tl = no.TimeoutLeitura, te = no.TimeoutEscrita;
    mysql_optionsv(FMysql, MYSQL_OPT_CONNECT_TIMEOUT, &tc);
    mysql_optionsv(FMysql, MYSQL_OPT_READ_TIMEOUT, &tl);
    mysql_optionsv(FMysql, MYSQL_OPT_WRITE_TIMEOUT, &te);
    mysql_optionsv(FMysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const my_bool naoReconectar = 0;
    mysql_optionsv(FMysql, MYSQL_OPT_RECONNECT, &naoReconectar);
    const QByteArray tlsCa = no.TlsCa.toLocal8Bit();
    if (no.Tls) {
        // The library checks the certificate chain whenever it is given authorities, and the
        // server's name when asked to; unverified means neither (encrypted only).
        const my_bool exigir = 1, verificar = no.TlsVerificar ? 1 : 0;
        mysql_optionsv(FMysql, MYSQL_OPT_SSL_ENFORCE, &exigir);
        mysql_optionsv(FMysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verificar);
        if (no.TlsVerificar) {
            if (!tlsCa.isEmpty())
                mysql_optionsv(FMysql, MYSQL_OPT_SSL_CA, tlsCa.constData());
            else
                mysql_optionsv(FMysql, MYSQL_OPT_SSL_CAPATH, "/etc/ssl/certs"); // the system's authorities
        }
    }
    QString senha;
    try {
        senha = no.Senha ? no.Senha() : QString();
    } catch (const std::exception &e) {
        FecharInterno();
        throw EBancoDados(QString::fromUtf8(e.what()));
    }
    const QByteArray host = no.Servidor.toUtf8(), usuario = no.Usuario.toUtf8(), banco = no.Banco.toUtf8(),
                     socket = no.Socket.toUtf8();
    QByteArray senhaBytes = senha.toUtf8();
    senha.fill(QChar(u'\0'));
    const bool porSocket = !no.Socket.isEmpty();
    FDestinoAtual = porSocket ? no.Socket : QStringLiteral("%1:%2").arg(no.Servidor).arg(no.Porta);
    MYSQL *ok = mysql_real_connect(FMysql, porSocket ? "localhost" : host.constData(), usuario.constData(),
                                   senhaBytes.constData(), banco.constData(), porSocket ? 0 : no.Porta,
                                   porSocket ? socket.constData() : nullptr, CLIENT_MULTI_RESULTS);
    senhaBytes.fill('\0');
    if (!ok || mysql_real_query(FMysql, ModoSql, std::strlen(ModoSql)) != 0) {
        const unsigned erro = mysql_errno(FMysql);
        // In Portuguese, naming the server and what to do; the library's text kept as a detail.
        const QString msg = ErrosConexao::Mensagem(erro, QString::fromUtf8(mysql_error(FMysql)), no);
        FecharInterno();
        if (Registrar)
            Registro::Escrever(
                QStringLiteral("conexão"),
                QStringLiteral("falhou com %1 (%2): %3").arg(FDestinoAtual).arg(erro).arg(msg));
        FDestinoAtual.clear();
        throw EBancoDados(msg, erro, true);
    }
    if (FNos > 1) ProntoParaChamadas(no);
    FConectado = true;
    if (Registrar) Registro::Escrever(QStringLiteral("conexão"), QStringLiteral("aberta com ") + Destino());
}

// One server of a list that is a node of a Galera cluster serves the program only while synced
// within the cluster's primary component; a node that answers but is cut off is passed over. The
// first read on it waits until the node has applied everything the cluster committed before it (a
// causal read): a call whose fate was lost with the previous node is then seen as it ended.
void TConexao::ProntoParaChamadas(const TParametrosConexao &no) {
    bool galera = false, pronto = true;
    try {
        ServidorProntoSemTrava(galera, pronto);
        if (galera && pronto)
            for (const char *sql :
                 {"SET SESSION wsrep_sync_wait = 1", "SELECT 1", "SET SESSION wsrep_sync_wait = DEFAULT"})
                ExecutarSemTrava(QString::fromLatin1(sql));
    } catch (const EBancoDados &) {
        FecharInterno();
        FDestinoAtual.clear();
        throw;
    }
    if (pronto) return;
    const QString destino = FDestinoAtual;
    FecharInterno();
    FDestinoAtual.clear();
    if (Registrar)
        Registro::Escrever(QStringLiteral("conexão"),
                           QStringLiteral("%1 está fora do grupo principal do cluster").arg(destino));
    throw EBancoDados(QStringLiteral("O servidor do banco de dados (%1) está fora do grupo principal do "
                                     "cluster ou ainda não sincronizado.")
                          .arg(no.Socket.isEmpty() ? no.Servidor : no.Socket),
                      ER_UNKNOWN_COM_ERROR, true);
}

[[noreturn]] void TConexao::FalharConexao() {
    const unsigned erro = mysql_errno(FMysql);
    const QString msg = QString::fromUtf8(mysql_error(FMysql));
    if (ErroDeConexao(erro)) MarcarPerdida();
    throw EBancoDados(msg, erro, ErroDeConexao(erro));
}

[[noreturn]] void TConexao::Falhar(st_mysql_stmt *stmt) {
    const unsigned erro = mysql_stmt_errno(stmt);
    const QString msg = QString::fromUtf8(mysql_stmt_error(stmt));
    const bool perdida = ErroDeConexao(erro);
    if (perdida) {
        MarcarPerdida();
    } else {
        // Leave the statement ready for its next use.
        while (mysql_stmt_more_results(stmt) && mysql_stmt_next_result(stmt) == 0)
            mysql_stmt_free_result(stmt);
        mysql_stmt_free_result(stmt);
        mysql_stmt_reset(stmt);
    }
    throw EBancoDados(msg.isEmpty() ? QStringLiteral("Erro desconhecido do banco de dados.") : msg, erro,
                      perdida);
}

st_mysql_stmt *TConexao::Preparar(const QByteArray &sql) {
    GarantirConexao();
    if (auto it = FPreparados.find(sql); it != FPreparados.end()) return it->second;
    MYSQL_STMT *stmt = mysql_stmt_init(FMysql);
    if (!stmt) FalharConexao();
    const my_bool atualizarMax = 1;
    mysql_stmt_attr_set(stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &atualizarMax);
    if (mysql_stmt_prepare(stmt, sql.constData(), sql.size()) != 0) {
        const unsigned erro = mysql_stmt_errno(stmt);
        const QString msg = QString::fromUtf8(mysql_stmt_error(stmt));
        mysql_stmt_close(stmt);
        if (ErroDeConexao(erro)) MarcarPerdida();
        throw EBancoDados(msg, erro, ErroDeConexao(erro));
    }
    if (FPreparados.size() >= 128) { // a bounded cache: the program has about sixty call texts
        mysql_stmt_close(FPreparados.begin()->second);
        FPreparados.erase(FPreparados.begin());
    }
    FPreparados.emplace(sql, stmt);
    return stmt;
}

void TConexao::ExecutarSemTrava(const QString &sql) {
    GarantirConexao();
    const QByteArray texto = sql.toUtf8();
    if (mysql_real_query(FMysql, texto.constData(), texto.size()) != 0) FalharConexao();
    do {
        if (MYSQL_RES *res = mysql_store_result(FMysql))
            mysql_free_result(res);
        else if (mysql_field_count(FMysql) != 0)
            FalharConexao();
    } while (mysql_next_result(FMysql) == 0);
    if (mysql_errno(FMysql) != 0) FalharConexao();
}

void TConexao::ExecutarDireto(const QString &sql) {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    ExecutarSemTrava(sql);
}

void TConexao::ServidorProntoSemTrava(bool &galera, bool &pronto) {
    // wsrep_on is OFF on a plain server and absent from one built without Galera.
    static const char sql[] =
        "SELECT (SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_VARIABLES"
        "         WHERE VARIABLE_NAME = 'WSREP_ON'),"
        "       (SELECT GROUP_CONCAT(VARIABLE_VALUE ORDER BY VARIABLE_NAME SEPARATOR ' ')"
        "          FROM information_schema.GLOBAL_STATUS"
        "         WHERE VARIABLE_NAME IN ('WSREP_CLUSTER_STATUS', 'WSREP_LOCAL_STATE', 'WSREP_READY'))";
    if (mysql_real_query(FMysql, sql, sizeof sql - 1) != 0) FalharConexao();
    MYSQL_RES *res = mysql_store_result(FMysql);
    if (!res) FalharConexao();
    const MYSQL_ROW linha = mysql_fetch_row(res);
    galera = linha && linha[0] && std::strcmp(linha[0], "ON") == 0;
    // cluster status, local state (4: Synced), ready, in the order of their names
    pronto = !galera || (linha[1] && std::strcmp(linha[1], "Primary 4 ON") == 0);
    mysql_free_result(res);
}

bool TConexao::ServidorPronto() {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    GarantirConexao();
    bool galera = false, pronto = true;
    ServidorProntoSemTrava(galera, pronto);
    if (pronto || FNos < 2 || FEmTransacao) return pronto;
    // With several servers, one that left the cluster's primary component is left for the next
    // that may serve (connecting passes over the others that may not).
    MarcarPerdida();
    GarantirConexao();
    return true;
}

bool TConexao::TentarExecutarDireto(const QString &sql, std::chrono::milliseconds espera) {
    std::unique_lock<std::timed_mutex> trava(FTrava, std::defer_lock);
    if (!trava.try_lock_for(espera)) return false;
    try {
        ExecutarSemTrava(sql);
        return true;
    } catch (...) {
        return false;
    }
}

void TConexao::TempoLeitura(unsigned segundos) {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    FParametros.TimeoutLeitura = segundos;
    // The library reads its time-outs at connecting; an open link takes the new one through its
    // transport's own setter.
    if (FMysql && FMysql->net.pvio && FMysql->net.pvio->methods && FMysql->net.pvio->methods->set_timeout)
        FMysql->net.pvio->methods->set_timeout(FMysql->net.pvio, PVIO_READ_TIMEOUT,
                                               static_cast<int>(segundos));
}

unsigned TConexao::TempoLeitura() const {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    return FParametros.TimeoutLeitura;
}

TLeituraLonga::TLeituraLonga(TConexao &conexao, unsigned segundos)
    : FConexao(conexao), FAnterior(conexao.TempoLeitura()) {
    if (segundos > FAnterior) FConexao.TempoLeitura(segundos);
}

TLeituraLonga::~TLeituraLonga() {
    if (FConexao.TempoLeitura() != FAnterior) FConexao.TempoLeitura(FAnterior);
}

void TConexao::StartTransaction() {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    if (FEmTransacao) throw EFalhaPrograma(QStringLiteral("Já existe uma transação em andamento."));
    ExecutarSemTrava(QStringLiteral("START TRANSACTION"));
    FEmTransacao = true;
}

void TConexao::Commit() {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    if (!FEmTransacao) throw EFalhaPrograma(QStringLiteral("Não há transação em andamento."));
    if (!FMysql || FPerdida) {
        FEmTransacao = false;
        throw EBancoDados(QStringLiteral("A conexão com o servidor foi perdida durante a transação."),
                          CR_SERVER_LOST, true);
    }
    const bool falhou = mysql_commit(FMysql) != 0;
    FEmTransacao = false;
    if (falhou) FalharConexao();
}

void TConexao::Rollback() {
    std::lock_guard<std::timed_mutex> trava(FTrava);
    if (!FEmTransacao) return;
    FEmTransacao = false;
    if (FMysql && !FPerdida && mysql_rollback(FMysql) != 0 && ErroDeConexao(mysql_errno(FMysql)))
        MarcarPerdida();
}

// --- TParametro ----------------------------------------------------------------------------------

void TParametro::SetAsString(const QString &v) {
    FTipo = TTipoParametro::Texto;
    FValor = v;
}
void TParametro::SetAsInteger(qint64 v) {
    FTipo = TTipoParametro::Inteiro;
    FValor = QVariant::fromValue<qlonglong>(v);
}
void TParametro::SetAsFloat(double v) {
    FTipo = TTipoParametro::Real;
    FValor = v;
}
void TParametro::SetAsCurrency(double v) {
    SetAsMoeda(TMoeda::FromDouble(v));
}
void TParametro::SetAsMoeda(TMoeda v) {
    FTipo = TTipoParametro::Moeda;
    FValor = QVariant::fromValue<qlonglong>(v.Raw());
}
void TParametro::SetAsDateTime(double dias) {
    FTipo = TTipoParametro::DataHora;
    FValor = dias;
}
void TParametro::Clear() {
    FTipo = TTipoParametro::Nulo;
    FValor = QVariant();
}

// --- TQuery --------------------------------------------------------------------------------------

TQuery::TQuery(TConexao &conexao) : FConexao(conexao) {
    ++FVivas;
}
TQuery::~TQuery() {
    --FVivas;
}

namespace {
thread_local QString UltimoTextoDaLinha; // the last call text set on this thread, for the log
} // namespace

void TQuery::SetSQL(const QString &texto) {
    UltimoTextoDaLinha = texto;
    FTexto = texto;
    FParametros.clear();
    FPosicoes.clear();
    QString saida;
    saida.reserve(texto.size());
    QChar aspas;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (!aspas.isNull()) {
            saida += c;
            if (c == aspas)
                aspas = QChar();
            else if (c == u'\\' && i + 1 < texto.size())
                saida += texto[++i];
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            aspas = c;
            saida += c;
            continue;
        }
        if (c == u':' && i + 1 < texto.size() && texto[i + 1] == u':') {
            saida += c;
            ++i;
            continue;
        }
        if (c == u':' && i + 1 < texto.size() && (texto[i + 1].isLetter() || texto[i + 1] == u'_')) {
            qsizetype fim = i + 1;
            while (fim < texto.size() && (texto[fim].isLetterOrNumber() || texto[fim] == u'_'))
                ++fim;
            const QString nome = texto.mid(i + 1, fim - i - 1);
            int indice = -1;
            for (size_t p = 0; p < FParametros.size(); ++p)
                if (FParametros[p].Nome().compare(nome, Qt::CaseInsensitive) == 0)
                    indice = static_cast<int>(p);
            if (indice < 0) {
                FParametros.emplace_back(nome);
                indice = static_cast<int>(FParametros.size()) - 1;
            }
            FPosicoes.push_back(indice);
            saida += u'?';
            i = fim - 1;
            continue;
        }
        saida += c;
    }
    FPreparado = saida.toUtf8();
}

TParametro &TQuery::ParamByName(const QString &nome) {
    for (TParametro &p : FParametros)
        if (p.Nome().compare(nome, Qt::CaseInsensitive) == 0) return p;
    throw EFalhaPrograma(QStringLiteral("Parâmetro '%1' não encontrado.").arg(nome));
}

void TQuery::ExecSQL() {
    Executar(false);
}
void TQuery::Open() {
    Executar(true);
}

void TQuery::CopiarPara(TMemTable &destino) {
    destino.CarregarDe(FResultado);
}

namespace {

// A call's parameters as the client library takes them, with the storage their binds point into.
struct TParametrosLigados {
    explicit TParametrosLigados(size_t n)
        : Binds(n), Textos(n), Inteiros(n), Reais(n), Tempos(n), Comprimentos(n) {}
    std::vector<MYSQL_BIND> Binds;
    std::vector<QByteArray> Textos;
    std::vector<long long> Inteiros;
    std::vector<double> Reais;
    std::vector<MYSQL_TIME> Tempos;
    std::vector<unsigned long> Comprimentos;

    void Ligar(size_t i, const TParametro &p) {
        MYSQL_BIND &b = Binds[i];
        std::memset(&b, 0, sizeof b);
        switch (p.Tipo()) {
        case TTipoParametro::Nulo:
            b.buffer_type = MYSQL_TYPE_NULL;
            break;
        case TTipoParametro::Texto:
        case TTipoParametro::Moeda:
            Textos[i] = p.Tipo() == TTipoParametro::Texto
                            ? p.Valor().toString().toUtf8()
                            : TMoeda::FromRaw(p.Valor().toLongLong()).ToDecimalText().toLatin1();
            Comprimentos[i] = static_cast<unsigned long>(Textos[i].size());
            b.buffer_type = p.Tipo() == TTipoParametro::Texto ? MYSQL_TYPE_STRING : MYSQL_TYPE_NEWDECIMAL;
            b.buffer = Textos[i].data();
            b.buffer_length = Comprimentos[i];
            b.length = &Comprimentos[i];
            break;
        case TTipoParametro::Inteiro:
            Inteiros[i] = p.Valor().toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &Inteiros[i];
            break;
        case TTipoParametro::Real:
            Reais[i] = p.Valor().toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &Reais[i];
            break;
        case TTipoParametro::DataHora:
            Tempos[i] = ParaMysqlTime(p.Valor().toDouble());
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &Tempos[i];
            break;
        }
    }
};

// Where the client library writes one column of each fetched row: numbers and date-times in place,
// everything else as text (money as its decimal digits).
void LigarColuna(const MYSQL_FIELD &f, TBuffer &buf, MYSQL_BIND &b) {
    std::memset(&b, 0, sizeof b);
    buf.Tipo = TipoDoCampo(f);
    buf.Bit = f.type == MYSQL_TYPE_BIT;
    buf.SemSinal = (f.flags & UNSIGNED_FLAG) != 0;
    b.is_null = &buf.Nulo;
    b.error = &buf.Erro;
    b.length = &buf.Comprimento;
    if (buf.Tipo == TTipoCampo::Inteiro && !buf.Bit) {
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &buf.Inteiro;
        b.is_unsigned = buf.SemSinal;
    } else if (buf.Tipo == TTipoCampo::Real && (f.type == MYSQL_TYPE_DOUBLE || f.type == MYSQL_TYPE_FLOAT)) {
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        b.buffer = &buf.Real;
    } else if (buf.Tipo == TTipoCampo::DataHora) {
        b.buffer_type = f.type == MYSQL_TYPE_TIME ? MYSQL_TYPE_TIME : MYSQL_TYPE_DATETIME;
        b.buffer = &buf.Tempo;
    } else {
        buf.Bytes.resize(static_cast<qsizetype>(std::max<unsigned long>(f.max_length, 64)) + 1);
        b.buffer_type = MYSQL_TYPE_STRING;
        b.buffer = buf.Bytes.data();
        b.buffer_length = static_cast<unsigned long>(buf.Bytes.size());
    }
}

// The cell of a fetched column whose value fitted its buffer.
QVariant Celula(const TBuffer &buf, bool ehTexto) {
    const char *bytes = buf.Bytes.constData();
    const auto tamanho = static_cast<qsizetype>(buf.Comprimento);
    switch (buf.Tipo) {
    case TTipoCampo::Inteiro:
        if (buf.Bit) {
            long long v = 0;
            for (qsizetype k = 0; k < tamanho; ++k)
                v = (v << 8) | static_cast<unsigned char>(bytes[k]);
            return QVariant::fromValue<qlonglong>(v);
        }
        return QVariant::fromValue<qlonglong>(buf.Inteiro);
    case TTipoCampo::Real:
        return ehTexto ? QVariant(QByteArray(bytes, tamanho).toDouble()) : QVariant(buf.Real);
    case TTipoCampo::Moeda: {
        TMoeda m;
        if (!TMoeda::FromDecimalBytes(bytes, tamanho, m))
            m = TMoeda::FromDouble(QByteArray(bytes, tamanho).toDouble());
        return QVariant::fromValue<qlonglong>(m.Raw());
    }
    case TTipoCampo::DataHora:
        return DeMysqlTime(buf.Tempo);
    case TTipoCampo::Bytes:
        return QByteArray(bytes, tamanho);
    case TTipoCampo::Texto:
        break;
    }
    return QString::fromUtf8(bytes, tamanho);
}

} // namespace

// The current result set of `stmt`, whole, into columns and cells (row by row).
void TQuery::LerConjunto(MYSQL_STMT *stmt, unsigned campos, std::vector<TColuna> &colunas,
                         std::vector<QVariant> &celulas) {
    if (mysql_stmt_store_result(stmt) != 0) FConexao.Falhar(stmt);
    MYSQL_RES *meta = mysql_stmt_result_metadata(stmt);
    if (!meta) FConexao.Falhar(stmt);
    MYSQL_FIELD *fields = mysql_fetch_fields(meta);
    std::vector<TBuffer> buffers(campos);
    std::vector<MYSQL_BIND> saida(campos);
    colunas.reserve(campos);
    for (unsigned c = 0; c < campos; ++c) {
        const MYSQL_FIELD &f = fields[c];
        LigarColuna(f, buffers[c], saida[c]);
        colunas.push_back({QString::fromUtf8(f.name, static_cast<qsizetype>(f.name_length)), buffers[c].Tipo,
                           buffers[c].Tipo == TTipoCampo::Texto ? static_cast<int>(f.length / 4) : 0});
    }
    mysql_free_result(meta);
    if (mysql_stmt_bind_result(stmt, saida.data()) != 0) FConexao.Falhar(stmt);
    ReservarCelulas(celulas, static_cast<size_t>(mysql_stmt_num_rows(stmt)) * campos);
    for (;;) {
        const int r = mysql_stmt_fetch(stmt);
        if (r == MYSQL_NO_DATA) break;
        if (r == 1) FConexao.Falhar(stmt);
        for (unsigned c = 0; c < campos; ++c) {
            TBuffer &buf = buffers[c];
            if (buf.Nulo) {
                celulas.emplace_back();
                continue;
            }
            const bool ehTexto = saida[c].buffer_type == MYSQL_TYPE_STRING;
            if (ehTexto && buf.Comprimento > static_cast<unsigned long>(buf.Bytes.size())) {
                // Longer than the buffer: fetch this column again, whole.
                QByteArray inteiro(static_cast<qsizetype>(buf.Comprimento), '\0');
                MYSQL_BIND extra;
                std::memset(&extra, 0, sizeof extra);
                unsigned long len = 0;
                extra.buffer_type = MYSQL_TYPE_STRING;
                extra.buffer = inteiro.data();
                extra.buffer_length = buf.Comprimento;
                extra.length = &len;
                if (mysql_stmt_fetch_column(stmt, &extra, c, 0) != 0) FConexao.Falhar(stmt);
                buf.Comprimento = len;
                celulas.emplace_back(buf.Tipo == TTipoCampo::Bytes ? QVariant(inteiro)
                                                                   : QVariant(QString::fromUtf8(inteiro)));
                continue;
            }
            celulas.push_back(Celula(buf, ehTexto));
        }
    }
}

void TQuery::Executar(bool lerResultado) {
    if (FPreparado.trimmed().isEmpty()) throw EFalhaPrograma(QStringLiteral("Comando SQL vazio."));
    auto trava = FConexao.Travar();
    // Refused by a concurrent commit (a deadlock, or another node of a cluster committing the same
    // rows first), the call was rolled back whole: each procedure is one transaction (or one
    // statement) of its own, so it runs again, a few times. Inside the caller's transaction, the
    // caller's earlier work is gone too: that is the caller's to decide.
    for (int tentativa = 1;; ++tentativa) {
        try {
            ExecutarUmaVez(FConexao.Preparar(FPreparado), lerResultado);
            return;
        } catch (const EFalhaPrograma &) {
            throw;
        } catch (const EBancoDados &e) {
            // A node of a cluster that left its primary component refuses before running anything:
            // the call goes to the next server of the list, once per server.
            if (e.Codigo == ER_UNKNOWN_COM_ERROR && !FConexao.EmTransacaoTravada() &&
                tentativa < static_cast<int>(FConexao.Servidores())) {
                Registro::Escrever(
                    QStringLiteral("conexão"),
                    QStringLiteral("%1: levada a outro servidor").arg(Gateway::NomeDaChamada(FTexto)));
                continue;
            }
            if (e.Codigo != ER_LOCK_DEADLOCK || FConexao.EmTransacaoTravada()) throw;
            if (tentativa >= TentativasConflito)
                throw EBancoDados(QStringLiteral("Outro caixa alterava os mesmos dados ao mesmo tempo e a "
                                                 "operação não foi gravada. Tente de novo."),
                                  e.Codigo);
            Registro::Escrever(QStringLiteral("conflito"),
                               QStringLiteral("%1: refeita após conflito com outra gravação (%2)")
                                   .arg(Gateway::NomeDaChamada(FTexto))
                                   .arg(tentativa));
        }
    }
}

void TQuery::ExecutarUmaVez(MYSQL_STMT *stmt, bool lerResultado) {
    // Parameters, in placeholder order.
    const size_t n = FPosicoes.size();
    if (mysql_stmt_param_count(stmt) != n)
        throw EFalhaPrograma(QStringLiteral("O comando tem %1 parâmetros e o servidor espera %2.")
                                 .arg(n)
                                 .arg(mysql_stmt_param_count(stmt)));
    TParametrosLigados parametros(n);
    for (size_t i = 0; i < n; ++i)
        parametros.Ligar(i, FParametros[static_cast<size_t>(FPosicoes[i])]);
    if (n > 0 && mysql_stmt_bind_param(stmt, parametros.Binds.data()) != 0) FConexao.Falhar(stmt);
    if (mysql_stmt_execute(stmt) != 0) FConexao.Falhar(stmt);

    // The first result set (kept for an Open), then whatever else the call returns (dropped).
    bool lido = !lerResultado;
    std::vector<TColuna> colunas;
    std::vector<QVariant> celulas;
    try {
        for (;;) {
            if (const unsigned campos = mysql_stmt_field_count(stmt); campos > 0) {
                if (!lido) {
                    LerConjunto(stmt, campos, colunas, celulas);
                    lido = true;
                }
                mysql_stmt_free_result(stmt);
            }
            const int proximo = mysql_stmt_next_result(stmt);
            if (proximo == -1) break;
            if (proximo > 0) FConexao.Falhar(stmt);
        }
    } catch (const EBancoDados &) {
        throw;
    } catch (...) {
        // Stopped part-way (out of memory): drop the rest, so that the statement is ready for its next use.
        mysql_stmt_free_result(stmt);
        while (mysql_stmt_more_results(stmt) && mysql_stmt_next_result(stmt) == 0)
            mysql_stmt_free_result(stmt);
        mysql_stmt_reset(stmt);
        throw;
    }
    mysql_stmt_free_result(stmt);
    if (!lido) {
        throw EFalhaPrograma(QStringLiteral("O comando não retornou um conjunto de resultados."));
    }
    if (lerResultado) FResultado.Carregar(std::move(colunas), std::move(celulas));
}

// --- Gateway -------------------------------------------------------------------------------------

namespace Gateway {

void Executar(TConexao &conexao, const QString &texto, const TParametrizar &parametros) {
    TQuery q(conexao);
    q.SetSQL(texto);
    if (parametros) parametros(q);
    q.ExecSQL();
}

void AbrirEm(TConexao &conexao, TMemTable &destino, const QString &texto, const TParametrizar &parametros) {
    TQuery q(conexao);
    q.SetSQL(texto);
    if (parametros) parametros(q);
    q.Open();
    q.CopiarPara(destino);
}

namespace {

thread_local TFalha UltimaFalhaDaLinha;

// Keeps and logs a failure of the server; false.
void Guardar(const EBancoDados &e, const QString &texto) {
    TFalha &f = UltimaFalhaDaLinha;
    f.Tipo = e.ConexaoPerdida                  ? TTipoFalha::ConexaoPerdida
             : e.Codigo == ER_SIGNAL_EXCEPTION ? TTipoFalha::Recusa
                                               : TTipoFalha::Servidor;
    f.Codigo = e.Codigo;
    f.Mensagem = e.Mensagem();
    f.Chamada = Gateway::NomeDaChamada(texto);
    // a procedure's own refusal is the program's words; other texts may quote a value
    const QString dito = f.Tipo == TTipoFalha::Recusa ? f.Mensagem : Registro::SemValores(f.Mensagem);
    Registro::Escrever(f.Tipo == TTipoFalha::ConexaoPerdida ? QStringLiteral("conexão perdida")
                       : f.Tipo == TTipoFalha::Recusa       ? QStringLiteral("recusada")
                                                            : QStringLiteral("erro do servidor"),
                       QStringLiteral("%1 (%2): %3").arg(f.Chamada).arg(f.Codigo).arg(dito));
}

void GuardarDoPrograma(const QString &mensagem, const QString &texto) {
    Registro::Escrever(QStringLiteral("falha do programa"),
                       Gateway::NomeDaChamada(texto) + QStringLiteral(": ") + mensagem);
}

// Runs a call; a failure of the server is kept and logged, a fault of the program logged and raised.
bool Tentar(const QString &texto, const std::function<void()> &chamada) {
    UltimaFalhaDaLinha = TFalha();
    try {
        chamada();
        return true;
    } catch (const EFalhaPrograma &e) {
        GuardarDoPrograma(e.Mensagem(), texto);
        throw;
    } catch (const EBancoDados &e) {
        Guardar(e, texto);
        return false;
    } catch (const std::exception &e) {
        GuardarDoPrograma(QString::fromUtf8(e.what()), texto);
        throw;
    }
}

} // namespace

QString NomeDaChamada(const QString &texto) {
    static const QRegularExpression chamada(QStringLiteral("^\\s*call\\s+(\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = chamada.match(texto);
    return m.hasMatch() ? m.captured(1) : texto.simplified().left(40);
}

const TFalha &UltimaFalha() {
    return UltimaFalhaDaLinha;
}

bool TentarGuardandoRecusa(QString &recusa, const std::function<void()> &chamada) {
    recusa.clear();
    try {
        chamada();
        return true;
    } catch (const EBancoDados &e) {
        if (e.Codigo == ER_SIGNAL_EXCEPTION) recusa = e.Mensagem();
        RegistrarFalha(&e);
    } catch (const std::exception &e) {
        RegistrarFalha(&e);
    } catch (...) {
        RegistrarFalha(nullptr);
    }
    return false;
}

void RegistrarFalha(const std::exception *erro, const QString &chamada) {
    const QString texto = chamada.isEmpty() ? UltimoTextoDaLinha : chamada;
    if (const auto *banco = dynamic_cast<const EBancoDados *>(erro);
        banco && !dynamic_cast<const EFalhaPrograma *>(erro))
        Guardar(*banco, texto);
    else
        GuardarDoPrograma(erro ? QString::fromUtf8(erro->what()) : QStringLiteral("erro desconhecido"),
                          texto);
}

bool TentarExecutar(TConexao &conexao, const QString &texto, const TParametrizar &parametros) {
    return Tentar(texto, [&] { Executar(conexao, texto, parametros); });
}

bool TentarAbrirEm(TConexao &conexao, TMemTable &destino, const QString &texto,
                   const TParametrizar &parametros) {
    return Tentar(texto, [&] { AbrirEm(conexao, destino, texto, parametros); });
}

} // namespace Gateway
