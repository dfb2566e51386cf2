// Eight tills on one server, or spread over the three nodes of a Galera cluster: each till is a thread
// with its own connection through the gateway and rings sales up exactly as the till does (start the
// sale and learn its own code; per item the barcode look-up, the item insert and the reload of the item
// grid; then the close in the one transaction, the stock write-off and the emptying of the grid), with
// no pause between scans: a queue that never ends. The server holds 100,000 products sold by the unit
// and by the box (200,000 barcodes).
//
// On a cluster (VAREKO_CARGA_CLUSTER=DIR, a cluster of scripts/db-server.sh with the database prepared
// through node 1, VAREKO_TESTE_SOCKET on node 1): till i lists the three nodes starting at node
// (i % 3) + 1; when half of the sales are done, one node (VAREKO_CARGA_NO, 2 by default) is killed and,
// VAREKO_CARGA_FORA seconds later (5), started again: it rejoins the others while the tills sell. A
// call lost with its node is handled as the till handles it: an item whose insert was lost is looked
// for in the reloaded items and sent again only when absent; a close whose answer was lost is asked
// after (is the sale still open?) and sent again only when it is; a sale start is made again (the
// sale it may have left, open and empty, is counted as an orphan, never as a lost sale); reads, the
// write-off and the emptying of the grid are repeated. Anything else that fails is an error that
// reaches the till.
//
// Afterwards every sale is checked in the database (on a cluster, on every node): closed once,
// written off once, each item exactly once, the items adding up to the sale's total; each register's
// shift booked each payment once; the stock fell by exactly what was sold; and the nodes hold the same
// rows. Conflicts retried by the gateway are counted from its log.
//   bench_carga [TILLS [SALES [ITEMS]]]       (or VAREKO_CARGA_CAIXAS / _VENDAS / _ITENS; 8, 500, 20)
// Goal: no error, no lost or doubled item, median ring-up under 10 ms (on one server). The last line,
// "resumo ...", is read by scripts/bench.sh to set a cluster run beside a one-server run.
#include "DbFixture.h"
#include "URegistro.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using Relogio = std::chrono::steady_clock;

namespace {

const QString Banco = QStringLiteral("vareko_b_carga");
constexpr int Produtos = 100000;
// How many times a till sends a call again after losing it with its server.
constexpr int Tentativas = 8;
constexpr unsigned ErroConflito = 1213;    // ER_LOCK_DEADLOCK: another node committed the same rows
constexpr unsigned ErroForaDoGrupo = 1047; // ER_UNKNOWN_COM_ERROR: a node not synced refused

[[noreturn]] void Falhar(const QString &m) {
    std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    std::exit(1);
}

double Ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Percentil(const std::vector<double> &ordenado, double p) {
    if (ordenado.empty()) return 0;
    const size_t i = static_cast<size_t>(p * static_cast<double>(ordenado.size() - 1) + 0.5);
    return ordenado[std::min(i, ordenado.size() - 1)];
}

int Parametro(int argc, char **argv, int indice, const char *variavel, int padrao) {
    bool ok = false;
    int v = 0;
    if (argc > indice)
        v = QString::fromLocal8Bit(argv[indice]).toInt(&ok);
    else if (qEnvironmentVariableIsSet(variavel))
        v = qEnvironmentVariableIntValue(variavel, &ok);
    if (argc <= indice && !qEnvironmentVariableIsSet(variavel)) return padrao;
    if (!ok || v <= 0) Falhar(QStringLiteral("valor inválido para %1").arg(QLatin1String(variavel)));
    return v;
}

void Empresa(TQuery &q) {
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(DbFixture::Empresa1);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(DbFixture::Cnpj1));
}

// The cluster the tills sell on (Pasta empty: one server).
struct TCluster {
    QString Pasta;
    int Nos = 3;
    QString Socket(int no) const { return QStringLiteral("%1/no%2/mysqld.sock").arg(Pasta).arg(no); }
    // The nodes' sockets, starting at `primeiro`, as a till's settings list them.
    QString Lista(int primeiro) const {
        QStringList s;
        for (int k = 0; k < Nos; ++k)
            s << Socket((primeiro - 1 + k) % Nos + 1);
        return s.join(u',');
    }
};

struct TVendaEsperada {
    int Itens = 0;
    TMoeda Total;
    qint64 Unidades = 0;
};

// What a till met on its way besides its sales.
struct TOcorrencias {
    int Movidas = 0;        // calls answered by another node than the call before
    int Repetidas = 0;      // reads, write-offs and grid emptyings sent again after a lost link
    int InicioRefeito = 0;  // sale starts made again (the lost one may have left an orphan sale)
    int ItemConfirmado = 0; // item inserts lost but found stored in the reloaded items
    int ItemReenviado = 0;  // item inserts lost and not stored: sent again
    int F7Confirmado = 0;   // closes lost but found closed
    int F7Reenviado = 0;    // closes lost with the sale still open: sent again
    int RecusasF7 = 0;      // closes refused (a conflict on commit) with the sale open: the till tells it
    int Erros = 0;          // sales given up on an error that reached the till
    QString PrimeiroErro;
    void Somar(const TOcorrencias &o) {
        Movidas += o.Movidas;
        Repetidas += o.Repetidas;
        InicioRefeito += o.InicioRefeito;
        ItemConfirmado += o.ItemConfirmado;
        ItemReenviado += o.ItemReenviado;
        F7Confirmado += o.F7Confirmado;
        F7Reenviado += o.F7Reenviado;
        RecusasF7 += o.RecusasF7;
        Erros += o.Erros;
    }
};

// One till: its connection, its register, what it measured and what it sold.
struct TCaixa {
    int Numero = 0;
    int Registro = 0; // the register (CaixaID) it sells on
    TConexao Conn;
    QString No; // the server that answered its last call
    std::vector<double> RingUp, Inicio, Fechamento;
    std::vector<double> Consulta, Inclusao, Grade; // the ring-up's three calls, when not lost
    QHash<int, TVendaEsperada> Vendas;
    TOcorrencias O;
};

struct TTextos {
    QString Inserir, Pedidos, Produto, Item, Itens, Alterar, Baixa, Limpar;
};

// The barcode of item `k` of sale `v` at till `c`: a product spread over the catalogue, by the unit
// ("20...") or by the box of 12 ("21...", one scan in five).
QString Codigo(int c, int v, int k) {
    const quint64 h = (static_cast<quint64>(c) * 1000003ULL + static_cast<quint64>(v) * 7919ULL +
                       static_cast<quint64>(k) * 104729ULL) *
                      2654435761ULL;
    const int produto = 1 + static_cast<int>((h >> 7) % Produtos);
    return QStringLiteral("%1%2").arg((h >> 3) % 5 == 0 ? 21 : 20).arg(produto, 11, 10, QLatin1Char('0'));
}

// --- the till's calls, and what it does when one is lost with its server -------------------------

void Pausa(int tentativa) {
    if (tentativa > 1) std::this_thread::sleep_for(std::chrono::milliseconds(100 * (tentativa - 1)));
}

// After a call that was answered: an answer from another server than before is a move.
void NotarNo(TCaixa &c) {
    const QString destino = c.Conn.Destino();
    if (!c.No.isEmpty() && destino != c.No) ++c.O.Movidas;
    c.No = destino;
}

// A call that may run twice without harm (a read, the write-off, the emptying of the grid): sent again
// when its link was lost.
template <class F> void Seguro(TCaixa &c, F &&chamada) {
    for (int tentativa = 1;; ++tentativa) {
        try {
            chamada();
            NotarNo(c);
            return;
        } catch (const EBancoDados &e) {
            if (!e.ConexaoPerdida || tentativa >= Tentativas) throw;
            ++c.O.Repetidas;
            Pausa(tentativa);
        }
    }
}

// F2: the sale is started and the till takes the row marked as its own. A start whose link was lost,
// or whose own row went with the session to another server before it was read, is made again.
int Iniciar(TCaixa &c, const TTextos &t, TMemTable &pedidos) {
    for (int tentativa = 1;; ++tentativa) {
        try {
            Gateway::Executar(c.Conn, t.Inserir, [&](TQuery &q) {
                q.ParamByName(QStringLiteral("Data")).SetAsDateTime(0);
                q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(0);
                q.ParamByName(QStringLiteral("TotalDesconto")).SetAsCurrency(0);
                q.ParamByName(QStringLiteral("TotalPedido")).SetAsCurrency(0);
                q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(c.Registro);
                Empresa(q);
            });
            const QString onde = c.Conn.Destino();
            Gateway::AbrirEm(c.Conn, pedidos, t.Pedidos, Empresa);
            pedidos.Last();
            if (!pedidos.IsEmpty() && pedidos.FieldByName(QStringLiteral("VendaPropria")).AsInteger() == 1) {
                NotarNo(c);
                return static_cast<int>(pedidos.FieldByName(QStringLiteral("codigo")).AsInteger());
            }
            if (c.Conn.Destino() == onde || tentativa >= Tentativas)
                throw EBancoDados(QStringLiteral("a venda iniciada não veio como a última linha"));
        } catch (const EBancoDados &e) {
            if (!e.ConexaoPerdida || tentativa >= Tentativas) throw;
        }
        ++c.O.InicioRefeito;
        Pausa(tentativa);
    }
}

// The sale's items as the database holds them, into the grid; its running total.
TMoeda Recarregar(TCaixa &c, const TTextos &t, int venda, TMemTable &grade) {
    Seguro(c, [&] {
        Gateway::AbrirEm(c.Conn, grade, t.Itens, [&](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(venda);
            Empresa(q);
        });
    });
    TMoeda total;
    for (int i = 0; i < grade.RecordCount(); ++i)
        total = total + grade.Campo(i, QStringLiteral("Total")).AsCurrency();
    return total;
}

// One scan: the look-up, the insert and the reload of the grid. An insert whose link was lost is
// looked for in the reloaded items, and sent again only when it is not there. The units it sold.
int RegistrarItem(TCaixa &c, const TTextos &t, int venda, int k, const QString &barras, TMemTable &grade,
                  TMoeda &total) {
    TQuery consulta(c.Conn);
    consulta.SetSQL(t.Produto);
    consulta.ParamByName(QStringLiteral("Codbarras")).SetAsString(barras);
    Empresa(consulta);
    auto a = Relogio::now();
    Seguro(c, [&] { consulta.Open(); });
    c.Consulta.push_back(Ms(a, Relogio::now()));
    if (consulta.IsEmpty()) throw EBancoDados(QStringLiteral("produto %1 não encontrado").arg(barras));
    const int produto = static_cast<int>(consulta.FieldByName(QStringLiteral("Codigo")).AsInteger());
    const TMoeda preco = consulta.FieldByName(QStringLiteral("Valor")).AsCurrency();
    const int fator = static_cast<int>(consulta.FieldByName(QStringLiteral("fator_conversao")).AsInteger());
    const TMoeda totalItem = TMoeda::FromDouble(fator * preco.ToDouble());
    for (int tentativa = 1;; ++tentativa) {
        bool perdida = false;
        a = Relogio::now();
        try {
            Gateway::Executar(c.Conn, t.Item, [&](TQuery &q) {
                q.ParamByName(QStringLiteral("CodigoPedido")).SetAsInteger(venda);
                q.ParamByName(QStringLiteral("Produto")).SetAsInteger(produto);
                q.ParamByName(QStringLiteral("Quantidade")).SetAsInteger(fator);
                q.ParamByName(QStringLiteral("QuantTela")).SetAsInteger(1);
                q.ParamByName(QStringLiteral("ValorUnitario")).SetAsMoeda(preco);
                q.ParamByName(QStringLiteral("Desconto")).SetAsMoeda(TMoeda());
                q.ParamByName(QStringLiteral("Total")).SetAsMoeda(totalItem);
                Empresa(q);
                q.ParamByName(QStringLiteral("CodBarras")).SetAsString(barras);
            });
            NotarNo(c);
            c.Inclusao.push_back(Ms(a, Relogio::now()));
        } catch (const EBancoDados &e) {
            if (!e.ConexaoPerdida || tentativa >= Tentativas) throw;
            perdida = true;
        }
        a = Relogio::now();
        total = Recarregar(c, t, venda, grade);
        c.Grade.push_back(Ms(a, Relogio::now()));
        if (grade.RecordCount() == k + 1) {
            if (perdida) ++c.O.ItemConfirmado;
            return fator;
        }
        if (!perdida || grade.RecordCount() != k)
            throw EBancoDados(
                QStringLiteral("a grade tem %1 itens, deveria ter %2").arg(grade.RecordCount()).arg(k + 1));
        ++c.O.ItemReenviado;
        Pausa(tentativa);
    }
}

// Whether the sale is still open, as the till asks after a close it did not see end.
bool VendaAberta(TCaixa &c, const TTextos &t, int venda, TMemTable &pedidos) {
    Seguro(c, [&] { Gateway::AbrirEm(c.Conn, pedidos, t.Pedidos, Empresa); });
    for (int i = 0; i < pedidos.RecordCount(); ++i)
        if (pedidos.Campo(i, QStringLiteral("codigo")).AsInteger() == venda) return true;
    return false;
}

// F7: the close in the one transaction. Lost, the database says whether it stood; sent again only
// when the sale is still open. Refused by a conflict on commit (the transaction is the till's, so the
// gateway does not repeat it), the till tells the cashier, who presses F7 again.
void Fechar(TCaixa &c, const TTextos &t, int venda, TMoeda total, TMemTable &pedidos) {
    for (int tentativa = 1;; ++tentativa) {
        bool perdida = false;
        try {
            c.Conn.StartTransaction();
            try {
                Gateway::Executar(c.Conn, t.Alterar, [&](TQuery &q) {
                    q.ParamByName(QStringLiteral("Data")).SetAsDateTime(0);
                    q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(1);
                    q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(0);
                    q.ParamByName(QStringLiteral("TotalDesconto")).SetAsCurrency(0);
                    q.ParamByName(QStringLiteral("TotalPedido")).SetAsMoeda(total);
                    for (const char *p : {"Debito", "Credito", "Cheque", "Outros", "Pix", "Troco"})
                        q.ParamByName(QString::fromLatin1(p)).SetAsCurrency(0);
                    q.ParamByName(QStringLiteral("Dinheiro")).SetAsMoeda(total);
                    q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(venda);
                    Empresa(q);
                });
                c.Conn.Commit();
            } catch (...) {
                c.Conn.Rollback();
                throw;
            }
            NotarNo(c);
            return;
        } catch (const EBancoDados &e) {
            const bool recusada = e.Codigo == ErroConflito || e.Codigo == ErroForaDoGrupo;
            if (!(e.ConexaoPerdida || recusada) || tentativa >= Tentativas) throw;
            perdida = e.ConexaoPerdida;
        }
        if (!VendaAberta(c, t, venda, pedidos)) {
            ++c.O.F7Confirmado;
            return;
        }
        ++(perdida ? c.O.F7Reenviado : c.O.RecusasF7);
        Pausa(tentativa);
    }
}

// A sale is done (or given up), whichever till: the node killer counts them.
struct TPartida {
    std::atomic<bool> Largada{false};
    std::atomic<int> Feitas{0};
};

void Vender(TCaixa &caixa, const TTextos &t, int vendas, int itens, TPartida &partida) {
    while (!partida.Largada.load())
        std::this_thread::yield();
    TMemTable pedidos, grade;
    for (int v = 0; v < vendas; ++v) {
        int venda = 0;
        try {
            auto a = Relogio::now();
            venda = Iniciar(caixa, t, pedidos);
            caixa.Inicio.push_back(Ms(a, Relogio::now()));
            TVendaEsperada esperada;
            for (int k = 0; k < itens; ++k) {
                a = Relogio::now();
                esperada.Unidades +=
                    RegistrarItem(caixa, t, venda, k, Codigo(caixa.Numero, v, k), grade, esperada.Total);
                caixa.RingUp.push_back(Ms(a, Relogio::now()));
            }
            esperada.Itens = itens;

            // F7: closed in the one transaction, written off, the grid emptied
            a = Relogio::now();
            Fechar(caixa, t, venda, esperada.Total, pedidos);
            Seguro(caixa, [&] {
                Gateway::Executar(caixa.Conn, t.Baixa, [&](TQuery &q) {
                    q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(venda);
                    Empresa(q);
                });
            });
            Seguro(caixa, [&] { Gateway::AbrirEm(caixa.Conn, grade, t.Limpar, Empresa); });
            caixa.Fechamento.push_back(Ms(a, Relogio::now()));
            caixa.Vendas.insert(venda, esperada);
        } catch (const std::exception &e) {
            if (caixa.O.Erros++ == 0)
                caixa.O.PrimeiroErro =
                    QStringLiteral("venda %1: %2").arg(venda).arg(QString::fromUtf8(e.what()));
        }
        ++partida.Feitas;
    }
}

// --- one node killed and started again while the tills sell -------------------------------------

struct TQueda {
    TCluster Cluster;
    int No = 2;
    int Metade = 0;
    int Fora = 5; // seconds the node stays down
    double MortoEm = -1, VoltouEm = -1;
    int VendasAoMatar = 0, VendasAoVoltar = 0;
    QString Erro;
};

// start | kill of one node, through the cluster script (start waits until the node is synced).
bool ComandoNo(const TQueda &q, const char *acao, QString &erro) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"),
            {QStringLiteral(VAREKO_FONTES "/scripts/db-server.sh"), QStringLiteral("cluster-node"),
             q.Cluster.Pasta, QString::number(q.No), QString::fromLatin1(acao)});
    if (p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    erro = QStringLiteral("cluster-node %1 %2: %3")
               .arg(q.No)
               .arg(QLatin1String(acao), QString::fromLocal8Bit(p.readAll()).trimmed());
    return false;
}

void Derrubar(TQueda &q, TPartida &partida, const std::atomic<bool> &fim, Relogio::time_point inicio) {
    while (partida.Feitas.load() < q.Metade && !fim.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (fim.load()) {
        q.Erro = QStringLiteral("as vendas acabaram antes da metade");
        return;
    }
    if (!ComandoNo(q, "kill", q.Erro)) return;
    q.MortoEm = Ms(inicio, Relogio::now()) / 1000.0;
    q.VendasAoMatar = partida.Feitas.load();
    for (int i = 0; i < q.Fora * 10 && !fim.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!ComandoNo(q, "start", q.Erro)) return;
    q.VoltouEm = Ms(inicio, Relogio::now()) / 1000.0;
    q.VendasAoVoltar = partida.Feitas.load();
}

// How the node came back: its error log names an incremental transfer (IST) or a whole copy (SST).
QString ComoVoltou(const TQueda &q) {
    QFile f(QStringLiteral("%1/no%2/error.log").arg(q.Cluster.Pasta).arg(q.No));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    const QByteArray log = f.readAll();
    const qsizetype inicio = log.lastIndexOf("WSREP: Start replication");
    const QByteArray ultimo = inicio < 0 ? log : log.mid(inicio);
    // the transfer script runs either way: it names an incremental transfer in its place; a whole
    // copy is followed by the incremental transfer of what came meanwhile
    if (ultimo.contains("Running IST") || ultimo.contains("IST completed on joiner"))
        return QStringLiteral("IST");
    if (ultimo.contains("SST received") || ultimo.contains("SST succeeded")) return QStringLiteral("SST");
    if (ultimo.contains("IST received")) return QStringLiteral("IST");
    return QStringLiteral("?");
}

// --- the database before and after ---------------------------------------------------------------

// 100,000 products, each sold by the unit ("20" + 11 digits) and by the box of 12 ("21" + the same).
void Catalogo(TConexao &adm) {
    auto sql = [&](const QString &s) { DbFixture::Executar(adm, s); };
    sql(QStringLiteral(
            "INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, unidade, Situacao, Quantidade, "
            "Custo, Margem, Maximo, Minimo, Categoria, DataCadastro, DataAtualizacao, ncm, csosn, "
            "cfop, CST) "
            "SELECT 1, CONCAT('PRODUTO ', LPAD(seq, 6, '0')), CONCAT('20', LPAD(seq, 11, '0')), 'UN', "
            "'A', 1000000, 0.50 + (seq % 5000) / 100, 30, 1000, 10, 'MERCEARIA', CURDATE(), NOW(), "
            "'19059090', '102', 5102, '00' FROM seq_1_to_%1")
            .arg(Produtos));
    sql(QStringLiteral(
        "INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto) "
        "SELECT 1, Codigo, 'UN', 1, CodigoBarras, 0 FROM Produto WHERE CodigoBarras LIKE '20%'"));
    sql(QStringLiteral(
        "INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto) "
        "SELECT 1, Codigo, 'CX', 12, CONCAT('21', SUBSTRING(CodigoBarras, 3)), 5 FROM Produto "
        "WHERE CodigoBarras LIKE '20%'"));
    sql(QStringLiteral("ANALYZE TABLE Produto, ProdutoEmbalagem"));
}

// One register per till, each with its shift open; connections made before the threads start.
std::vector<std::unique_ptr<TCaixa>> AbrirCaixas(TConexao &adm, int n, const TCluster &cluster) {
    std::vector<std::unique_ptr<TCaixa>> caixas;
    for (int c = 0; c < n; ++c) {
        auto caixa = std::make_unique<TCaixa>();
        caixa->Numero = c + 1;
        DbFixture::Executar(
            adm, QStringLiteral(
                     "INSERT INTO Caixa (CodEmpresa, NomeCaixa, Localizacao) VALUES (1, 'CARGA %1', 'BENCH')")
                     .arg(c + 1));
        caixa->Registro = DbFixture::Escalar(adm, QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
        TParametrosConexao p = DbFixture::Lumetra(Banco);
        if (!cluster.Pasta.isEmpty()) p.Socket = cluster.Lista(caixa->Numero % cluster.Nos + 1);
        caixa->Conn.Configurar(p);
        caixa->Conn.Conectar();
        Gateway::Executar(
            caixa->Conn,
            QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "),
            [&](TQuery &q) {
                q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(caixa->Registro);
                q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(0);
                q.ParamByName(QStringLiteral("ValorInicial")).SetAsFloat(100);
                Empresa(q);
            });
        caixa->No = caixa->Conn.Destino();
        caixas.push_back(std::move(caixa));
    }
    return caixas;
}

// What the tills sold, by sale and by register.
struct TEsperado {
    QHash<int, TVendaEsperada> Vendas;
    QHash<int, QPair<int, TMoeda>> PorCaixa; // register: sales paid, money taken
    qint64 Unidades = 0, Itens = 0;
    qlonglong EstoqueAntes = 0, KardexAntes = 0, UltimaVenda = 0;
};

// Every sale as one server holds it.
struct TConferencia {
    qlonglong Linhas = 0, Kardex = 0, Baixado = 0;
    int Perdidas = 0, Erradas = 0, Orfas = 0, Estranhas = 0, CaixasErrados = 0;
    QStringList Exemplos;
    QString Soma; // what the rows add up to, to compare the nodes
    bool Integra(const TEsperado &e) const {
        return Perdidas == 0 && Erradas == 0 && Estranhas == 0 && CaixasErrados == 0 && Kardex == e.Itens &&
               Baixado == e.Unidades;
    }
};

bool ConfereVenda(const TMemTable &r, int i, const TVendaEsperada &e) {
    const qint64 n = r.Campo(i, QStringLiteral("Itens")).AsInteger();
    return r.Campo(i, QStringLiteral("Estatus")).AsString() == u"FECHADO" &&
           r.Campo(i, QStringLiteral("EstoqueBaixado")).AsInteger() == 1 && n == e.Itens &&
           r.Campo(i, QStringLiteral("Distintos")).AsInteger() == n &&
           r.Campo(i, QStringLiteral("Maior")).AsInteger() == n &&
           r.Campo(i, QStringLiteral("Kardex")).AsInteger() == n &&
           r.Campo(i, QStringLiteral("SomaItens")).AsCurrency() == e.Total &&
           r.Campo(i, QStringLiteral("TotalPedido")).AsCurrency() == e.Total &&
           r.Campo(i, QStringLiteral("Dinheiro")).AsCurrency() == e.Total;
}

// Each register's open shift booked each payment once, and the money of its sales.
int ConfereCaixas(TConexao &no, const TEsperado &e) {
    int errados = 0;
    for (auto it = e.PorCaixa.cbegin(); it != e.PorCaixa.cend(); ++it) {
        TQuery q(no);
        q.SetSQL(QStringLiteral("SELECT m.Lancamentos, (SELECT COUNT(*) FROM PedidoVenda p WHERE "
                                "p.MovimentoID = m.MovimentoID AND p.Estatus = 'FECHADO') AS Pagas, "
                                "(SELECT COALESCE(SUM(p.Dinheiro), 0) FROM PedidoVenda p WHERE "
                                "p.MovimentoID = m.MovimentoID AND p.Estatus = 'FECHADO') AS Dinheiro "
                                "FROM MovimentoCaixa m WHERE m.CaixaID = %1 AND m.Aberto = 1")
                     .arg(it.key()));
        q.Open();
        const bool ok = q.Resultado().RecordCount() == 1 &&
                        q.FieldByName(QStringLiteral("Lancamentos")).AsInteger() == it->first &&
                        q.FieldByName(QStringLiteral("Pagas")).AsInteger() == it->first &&
                        q.FieldByName(QStringLiteral("Dinheiro")).AsCurrency() == it->second;
        if (!ok) ++errados;
    }
    return errados;
}

// The rows that matter, added up so that two servers holding the same rows give the same text.
QString Soma(TConexao &no) {
    return DbFixture::Escalar(
               no, QStringLiteral(
                       "SELECT CONCAT_WS(' / ', "
                       "(SELECT CONCAT(COUNT(*), ':', BIT_XOR(CRC32(CONCAT_WS('|', Codigo, CaixaID, "
                       "MovimentoID, Estatus, EstoqueBaixado, TotalPedido, Dinheiro, UltimoItem)))) "
                       "FROM PedidoVenda), "
                       "(SELECT CONCAT(COUNT(*), ':', BIT_XOR(CRC32(CONCAT_WS('|', CodPedido, CodItem, "
                       "Produto, CodBarras, Quantidade, Total)))) FROM ItemPedidoVenda), "
                       "(SELECT CONCAT(COUNT(*), ':', BIT_XOR(CRC32(CONCAT_WS('|', Codigo, Produto, Tipo, "
                       "Quantidade, Pedido)))) FROM Kardex), "
                       "(SELECT CONCAT(SUM(Quantidade), ':', BIT_XOR(CRC32(CONCAT_WS('|', Codigo, "
                       "Quantidade)))) FROM Produto), "
                       "(SELECT CONCAT(SUM(Lancamentos), ':', BIT_XOR(CRC32(CONCAT_WS('|', MovimentoID, "
                       "CaixaID, Aberto, Lancamentos)))) FROM MovimentoCaixa))"))
        .toString();
}

TConferencia Conferir(TConexao &no, const TEsperado &e) {
    TConferencia c;
    TQuery q(no);
    q.SetSQL(
        QStringLiteral("SELECT p.Codigo, p.CaixaID, p.Estatus, p.EstoqueBaixado, p.TotalPedido, p.Dinheiro, "
                       "COUNT(i.CodItem) AS Itens, COUNT(DISTINCT i.CodItem) AS Distintos, "
                       "COALESCE(SUM(i.Total), 0) AS SomaItens, COALESCE(MAX(i.CodItem), 0) AS Maior, "
                       "(SELECT COUNT(*) FROM Kardex k WHERE k.Pedido = p.Codigo AND k.Tipo = 'V') AS Kardex "
                       "FROM PedidoVenda p LEFT JOIN ItemPedidoVenda i ON i.CodEmpresa = p.CodEmpresa AND "
                       "i.CodPedido = p.Codigo WHERE p.CodEmpresa = 1 AND p.Codigo > %1 GROUP BY p.Codigo")
            .arg(e.UltimaVenda));
    q.Open();
    const TMemTable &r = q.Resultado();
    c.Linhas = r.RecordCount();
    QSet<int> noBanco;
    for (int i = 0; i < r.RecordCount(); ++i) {
        const int venda = static_cast<int>(r.Campo(i, QStringLiteral("Codigo")).AsInteger());
        noBanco.insert(venda);
        const auto it = e.Vendas.constFind(venda);
        if (it == e.Vendas.cend()) {
            // a sale no till knew of: an empty open sale left by a start whose answer was lost is an
            // orphan; anything else is a sale a till gave up half-way
            const bool orfa =
                r.Campo(i, QStringLiteral("Estatus")).AsString() == u"ABERTO" &&
                r.Campo(i, QStringLiteral("Itens")).AsInteger() == 0 &&
                e.PorCaixa.contains(static_cast<int>(r.Campo(i, QStringLiteral("CaixaID")).AsInteger()));
            ++(orfa ? c.Orfas : c.Estranhas);
        } else if (!ConfereVenda(r, i, *it)) {
            ++c.Erradas;
            if (c.Exemplos.size() < 5) c.Exemplos << QString::number(venda);
        }
    }
    for (auto it = e.Vendas.cbegin(); it != e.Vendas.cend(); ++it)
        if (!noBanco.contains(it.key())) ++c.Perdidas;
    c.Baixado = e.EstoqueAntes -
                DbFixture::Escalar(no, QStringLiteral("SELECT SUM(Quantidade) FROM Produto")).toLongLong();
    c.Kardex =
        DbFixture::Escalar(no, QStringLiteral("SELECT COUNT(*) FROM Kardex")).toLongLong() - e.KardexAntes;
    c.CaixasErrados = ConfereCaixas(no, e);
    c.Soma = Soma(no);
    return c;
}

void MostrarConferencia(const QString &onde, const TConferencia &c, const TEsperado &e) {
    std::printf("  %s: vendas no banco %lld, perdidas %d, com itens ou totais errados %d%s%s, a mais %d, "
                "órfãs (abertas e vazias) %d; caixas com lançamentos errados %d; itens: %lld esperados, %lld "
                "no livro de estoque; unidades baixadas: %lld esperadas, %lld no estoque: %s\n",
                qPrintable(onde), c.Linhas, c.Perdidas, c.Erradas,
                c.Exemplos.isEmpty() ? "" : " (por exemplo ",
                c.Exemplos.isEmpty() ? "" : qPrintable(c.Exemplos.join(u',') + u')'), c.Estranhas, c.Orfas,
                c.CaixasErrados, static_cast<long long>(e.Itens), c.Kardex,
                static_cast<long long>(e.Unidades), c.Baixado, c.Integra(e) ? "ok" : "FALHOU");
}

// Lines of the gateway's log that name `texto`.
int ContarNoRegistro(const QString &caminho, const QByteArray &texto) {
    int n = 0;
    for (const QString &arquivo : {caminho + QStringLiteral(".1"), caminho}) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray &linha : f.readAll().split('\n'))
            if (linha.contains(texto)) ++n;
    }
    return n;
}

// --- the run --------------------------------------------------------------------------------------

struct TMedidas {
    double Segundos = 0;
    std::vector<double> RingUp, Inicio, Fechamento;
    std::vector<double> Consulta, Inclusao, Grade;
    TOcorrencias O;
};

// The tills sell, and on a cluster one node is killed and started again half-way.
TMedidas Rodar(std::vector<std::unique_ptr<TCaixa>> &caixas, const TTextos &t, int vendas, int itens,
               TQueda *queda) {
    TPartida partida;
    std::atomic<bool> fim{false};
    std::vector<std::thread> threads;
    for (auto &c : caixas)
        threads.emplace_back(Vender, std::ref(*c), std::cref(t), vendas, itens, std::ref(partida));
    const auto inicio = Relogio::now();
    std::thread derrubador;
    if (queda)
        derrubador = std::thread(Derrubar, std::ref(*queda), std::ref(partida), std::cref(fim), inicio);
    partida.Largada = true;
    for (auto &th : threads)
        th.join();
    TMedidas m;
    m.Segundos = Ms(inicio, Relogio::now()) / 1000.0;
    fim = true;
    if (derrubador.joinable()) derrubador.join();
    for (auto &c : caixas) {
        m.RingUp.insert(m.RingUp.end(), c->RingUp.begin(), c->RingUp.end());
        m.Inicio.insert(m.Inicio.end(), c->Inicio.begin(), c->Inicio.end());
        m.Fechamento.insert(m.Fechamento.end(), c->Fechamento.begin(), c->Fechamento.end());
        m.Consulta.insert(m.Consulta.end(), c->Consulta.begin(), c->Consulta.end());
        m.Inclusao.insert(m.Inclusao.end(), c->Inclusao.begin(), c->Inclusao.end());
        m.Grade.insert(m.Grade.end(), c->Grade.begin(), c->Grade.end());
        m.O.Somar(c->O);
        if (c->O.Erros)
            std::printf("  caixa %d: %d erros; o primeiro: %s\n", c->Numero, c->O.Erros,
                        qPrintable(c->O.PrimeiroErro));
        c->Conn.Desconectar();
    }
    for (auto *v : {&m.RingUp, &m.Inicio, &m.Fechamento, &m.Consulta, &m.Inclusao, &m.Grade})
        std::sort(v->begin(), v->end());
    return m;
}

void Esperar(const std::vector<std::unique_ptr<TCaixa>> &caixas, TEsperado &e) {
    for (const auto &c : caixas) {
        auto &porCaixa = e.PorCaixa[c->Registro];
        for (auto it = c->Vendas.cbegin(); it != c->Vendas.cend(); ++it) {
            e.Vendas.insert(it.key(), it.value());
            e.Unidades += it.value().Unidades;
            e.Itens += it.value().Itens;
            ++porCaixa.first;
            porCaixa.second = porCaixa.second + it.value().Total;
        }
    }
}

void MostrarMedidas(const TMedidas &m, const QString &log, const TQueda *queda) {
    std::printf("  %zu registros de item, %zu vendas em %.1f s: %.0f itens/s, %.1f vendas/s\n",
                m.RingUp.size(), m.Fechamento.size(), m.Segundos,
                static_cast<double>(m.RingUp.size()) / m.Segundos,
                static_cast<double>(m.Fechamento.size()) / m.Segundos);
    auto linha = [](const char *nome, const std::vector<double> &v) {
        std::printf("  %-44s p50 %7.2f  p90 %7.2f  p99 %7.2f  máx %8.2f ms\n", nome, Percentil(v, 0.5),
                    Percentil(v, 0.9), Percentil(v, 0.99), v.empty() ? 0 : v.back());
    };
    linha("registro de um item (consulta, inclusão, grade)", m.RingUp);
    linha("  consulta do código de barras", m.Consulta);
    linha("  inclusão do item (com a confirmação)", m.Inclusao);
    linha("  leitura da grade", m.Grade);
    linha("início da venda (inclusão, consulta dos pedidos)", m.Inicio);
    linha("fechamento (transação, baixa, limpeza da grade)", m.Fechamento);
    std::printf("  conflitos refeitos pelo gateway: %d; chamadas levadas a outro servidor pelo gateway: %d; "
                "mudanças de nó vistas pelos caixas: %d\n",
                ContarNoRegistro(log, "[conflito]"), ContarNoRegistro(log, "levada a outro servidor"),
                m.O.Movidas);
    if (queda)
        std::printf(
            "  nó %d derrubado (kill -9) aos %.1f s, com %d vendas feitas; de volta e sincronizado (%s) "
            "aos %.1f s, com %d vendas feitas%s%s\n",
            queda->No, queda->MortoEm, queda->VendasAoMatar, qPrintable(ComoVoltou(*queda)), queda->VoltouEm,
            queda->VendasAoVoltar, queda->Erro.isEmpty() ? "" : "; FALHOU: ", qPrintable(queda->Erro));
    std::printf(
        "  chamadas perdidas com o servidor: leituras, baixas e limpezas repetidas %d; inícios de venda "
        "refeitos %d; itens achados gravados %d, reenviados %d; fechamentos achados feitos %d, "
        "reenviados %d\n",
        m.O.Repetidas, m.O.InicioRefeito, m.O.ItemConfirmado, m.O.ItemReenviado, m.O.F7Confirmado,
        m.O.F7Reenviado);
    std::printf(
        "  erros que chegaram a um caixa: %d vendas abandonadas, %d fechamentos recusados por conflito "
        "(o caixa avisa e o F7 é repetido)\n",
        m.O.Erros, m.O.RecusasF7);
}

// Every sale on the one server, or on every node of the cluster; whether all hold the same rows.
bool ConferirTudo(TConexao &adm, const TCluster &cluster, const TEsperado &e) {
    if (cluster.Pasta.isEmpty()) {
        const TConferencia c = Conferir(adm, e);
        MostrarConferencia(QStringLiteral("servidor"), c, e);
        return c.Integra(e);
    }
    bool ok = true, iguais = true;
    QString primeira;
    for (int i = 1; i <= cluster.Nos; ++i) {
        TConexao no;
        TParametrosConexao p = DbFixture::Admin(Banco);
        p.Socket = cluster.Socket(i);
        no.Configurar(p);
        no.Conectar();
        // the node has applied everything the cluster committed before this read
        DbFixture::Executar(no, QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        const TConferencia c = Conferir(no, e);
        MostrarConferencia(QStringLiteral("nó %1").arg(i), c, e);
        ok = ok && c.Integra(e);
        if (i == 1)
            primeira = c.Soma;
        else if (c.Soma != primeira) {
            std::printf("  o nó %d difere do nó 1: %s | %s\n", i, qPrintable(c.Soma), qPrintable(primeira));
            iguais = false;
        }
    }
    std::printf("  os %d nós guardam as mesmas linhas: %s\n", cluster.Nos, iguais ? "ok" : "FALHOU");
    return ok && iguais;
}

TTextos Textos() {
    const TTextos t{DbFixture::TextoChamada(QStringLiteral("SP_InserirPedidoVenda")),
                    DbFixture::TextoChamada(QStringLiteral("SP_ConsultaPedidos")),
                    DbFixture::TextoChamada(QStringLiteral("SP_ConsultaProdutoVenda")),
                    DbFixture::TextoChamada(QStringLiteral("SP_InserirItemPedidoVenda")),
                    DbFixture::TextoChamada(QStringLiteral("SP_ConsultarItemPedidoVenda")),
                    DbFixture::TextoChamada(QStringLiteral("SP_AlterarPedidoVenda")),
                    DbFixture::TextoChamada(QStringLiteral("sp_BaixaEstoque")),
                    DbFixture::TextoChamada(QStringLiteral("SP_LimparItem"))};
    for (const QString *s :
         {&t.Inserir, &t.Pedidos, &t.Produto, &t.Item, &t.Itens, &t.Alterar, &t.Baixa, &t.Limpar})
        if (s->isEmpty()) Falhar(QStringLiteral("texto de chamada ausente do contrato"));
    return t;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int nCaixas = Parametro(argc, argv, 1, "VAREKO_CARGA_CAIXAS", 8);
    const int nVendas = Parametro(argc, argv, 2, "VAREKO_CARGA_VENDAS", 500);
    const int nItens = Parametro(argc, argv, 3, "VAREKO_CARGA_ITENS", 20);
    TCluster cluster;
    cluster.Pasta = qEnvironmentVariable("VAREKO_CARGA_CLUSTER");
    // the gateway's log (conflicts retried, links moved) goes to a file of this run
    const QString log = QDir::tempPath() + QStringLiteral("/bench_carga-%1.log").arg(app.applicationPid());
    Registro::Redirecionar(log);

    QString erro = DbFixture::Ambiente();
    if (!erro.isEmpty() || !DbFixture::CriarBanco(Banco, &erro)) Falhar(erro);
    TConexao adm;
    TParametrosConexao pAdm = DbFixture::Admin(Banco);
    if (!cluster.Pasta.isEmpty()) pAdm.Socket = cluster.Lista(1);
    adm.Configurar(pAdm);
    adm.Conectar();
    Catalogo(adm);
    auto escalar = [&](const QString &s) { return DbFixture::Escalar(adm, s); };
    const qlonglong produtos =
        escalar(QStringLiteral("SELECT COUNT(*) FROM Produto WHERE CodigoBarras LIKE '20%'")).toLongLong();
    TEsperado e;
    e.EstoqueAntes = escalar(QStringLiteral("SELECT SUM(Quantidade) FROM Produto")).toLongLong();
    e.KardexAntes = escalar(QStringLiteral("SELECT COUNT(*) FROM Kardex")).toLongLong();
    e.UltimaVenda = escalar(QStringLiteral("SELECT COALESCE(MAX(Codigo), 0) FROM PedidoVenda")).toLongLong();
    const TTextos t = Textos();
    auto caixas = AbrirCaixas(adm, nCaixas, cluster);

    std::printf("Carga: %d caixas, cada um com %d vendas de %d itens, contra %lld produtos (%lld códigos de "
                "barras)%s\n",
                nCaixas, nVendas, nItens, produtos, produtos * 2,
                cluster.Pasta.isEmpty() ? ", num servidor"
                                        : ", espalhados pelos três nós de um cluster Galera");
    std::fflush(stdout);
    std::unique_ptr<TQueda> queda;
    if (!cluster.Pasta.isEmpty()) {
        queda = std::make_unique<TQueda>();
        queda->Cluster = cluster;
        queda->No = qEnvironmentVariableIsSet("VAREKO_CARGA_NO")
                        ? qEnvironmentVariableIntValue("VAREKO_CARGA_NO")
                        : 2;
        queda->Fora = qEnvironmentVariableIsSet("VAREKO_CARGA_FORA")
                          ? qEnvironmentVariableIntValue("VAREKO_CARGA_FORA")
                          : 5;
        queda->Metade = nCaixas * nVendas / 2;
        if (queda->No < 1 || queda->No > cluster.Nos) Falhar(QStringLiteral("VAREKO_CARGA_NO inválido"));
    }
    const TMedidas m = Rodar(caixas, t, nVendas, nItens, queda.get());
    Esperar(caixas, e);
    MostrarMedidas(m, log, queda.get());
    QFile::remove(log);
    QFile::remove(log + QStringLiteral(".1"));
    const bool integro = ConferirTudo(adm, cluster, e) && e.Vendas.size() == nCaixas * nVendas &&
                         (!queda || queda->Erro.isEmpty());
    const int errosNoCaixa = m.O.Erros + m.O.RecusasF7;
    const double mediana = Percentil(m.RingUp, 0.5);
    std::printf("  sem item ou venda perdidos ou dobrados: %s; erros que chegaram a um caixa: %d\n",
                integro ? "ok" : "FALHOU", errosNoCaixa);
    if (cluster.Pasta.isEmpty())
        std::printf("  mediana do registro de um item %.2f ms  [meta < 10 ms] %s\n", mediana,
                    mediana < 10 ? "ok" : "ACIMA");
    std::printf("resumo itens/s=%.0f vendas/s=%.1f p50=%.2f p90=%.2f erros=%d integro=%d\n",
                static_cast<double>(m.RingUp.size()) / m.Segundos,
                static_cast<double>(m.Fechamento.size()) / m.Segundos, mediana, Percentil(m.RingUp, 0.9),
                errosNoCaixa, integro ? 1 : 0);
    return integro && errosNoCaixa == 0 ? 0 : 1;
}
