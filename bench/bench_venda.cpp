// Ringing one item up at the till, end to end: the till's own item entry (barcode look-up, item insert,
// item reload into the grid, running total, picture) with 100,000 packagings in the catalogue and 50
// items already in the sale. Reported beside the same three procedure calls through the bare C API on
// the same connection, interleaved. Goal: median under 5 ms, ratio of medians within 1.3.
#include "DbFixture.h"
#include "TesteSessao.h"
#include "UPedido.h"
#include "UPedidoVendaController.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mysql.h>
#include <vector>

using Relogio = std::chrono::steady_clock;

namespace {

// Rounds run first and left out of the samples, so the medians do not include the cost of first
// executions and cold caches. Each such round still inserts and removes its items like a timed
// one.
constexpr int Aquecimento = 20;
constexpr int Rodadas = 300;

// Takes its own copy, so sorting leaves the caller's samples in order of measurement. With an even
// count it picks the upper of the two middle values: for 300 samples, index 150, the 151st
// smallest. The vector must not be empty.
double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
double Ms(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// std::exit does not unwind the stack, so the locals of main are not destroyed on this path.
[[noreturn]] void Falhar(const QString &m) {
    std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    std::exit(1);
}

// One prepared CALL through the C API: binds, executes and reads every result set row by row.
struct TChamada {
    // Owned here and closed by the destructor. A copy of the struct would close the same handle
    // twice, so main holds each one in a unique_ptr.
    MYSQL_STMT *Stmt;
    explicit TChamada(MYSQL *m, const char *sql) : Stmt(mysql_stmt_init(m)) {
        if (mysql_stmt_prepare(Stmt, sql, std::strlen(sql)) != 0)
            Falhar(QString::fromUtf8(mysql_stmt_error(Stmt)));
    }
    ~TChamada() { mysql_stmt_close(Stmt); }
    // Runs with the given binds and returns the first column of the last row of the first result (as
    // text), which is what the till reads.
    QByteArray Rodar(std::vector<MYSQL_BIND> binds) {
        // The library keeps the pointers inside the binds and reads the values at execute, so the
        // caller's buffers must live until this call returns.
        if (!binds.empty()) mysql_stmt_bind_param(Stmt, binds.data());
        if (mysql_stmt_execute(Stmt) != 0) Falhar(QString::fromUtf8(mysql_stmt_error(Stmt)));
        QByteArray primeiro;
        do {
            const unsigned colunas = mysql_stmt_field_count(Stmt);
            // A CALL ends with a status result that has no columns. Here continue jumps to the
            // loop condition, so mysql_stmt_next_result still runs. Everything has to be consumed
            // before the connection accepts another command.
            if (colunas == 0) continue;
            std::vector<MYSQL_BIND> saida(colunas);
            std::vector<std::vector<char>> buffers(colunas, std::vector<char>(256));
            std::vector<unsigned long> tamanhos(colunas);
            for (unsigned c = 0; c < colunas; ++c) {
                // Asking for every column as text lets the client library do the conversion, so
                // the loop works for any procedure without knowing its column types.
                saida[c].buffer_type = MYSQL_TYPE_STRING;
                saida[c].buffer = buffers[c].data();
                saida[c].buffer_length = 256;
                saida[c].length = &tamanhos[c];
            }
            mysql_stmt_bind_result(Stmt, saida.data());
            // Each row overwrites the one before. With no rows the result stays empty, which
            // toLongLong in main turns into 0.
            while (mysql_stmt_fetch(Stmt) == 0)
                primeiro = QByteArray(buffers[0].data(), static_cast<qsizetype>(tamanhos[0]));
        } while (mysql_stmt_next_result(Stmt) == 0);
        mysql_stmt_free_result(Stmt);
        return primeiro;
    }
};

// The bind points into t without copying it, so t must outlive the execute. A temporary such as
// the "0" passed in main lasts until the end of the whole call expression, which is long enough.
// With length left null, the library takes buffer_length as the size of the value.
MYSQL_BIND Texto(const QByteArray &t) {
    MYSQL_BIND b{};
    b.buffer_type = MYSQL_TYPE_STRING;
    b.buffer = const_cast<char *>(t.constData());
    b.buffer_length = static_cast<unsigned long>(t.size());
    return b;
}
// Takes a non-const reference because the bind keeps its address; a literal or temporary would not
// compile.
MYSQL_BIND Inteiro(long long &v) {
    MYSQL_BIND b{};
    b.buffer_type = MYSQL_TYPE_LONGLONG;
    b.buffer = &v;
    return b;
}

} // namespace

int main(int argc, char **argv) {
    // Qt reads the platform when QApplication is constructed, so this has to come first. It lets
    // the till's form run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString banco = QStringLiteral("vareko_b_venda");
    TSessaoTeste sessao(banco);
    if (!sessao.Erro.isEmpty()) Falhar(sessao.Erro);
    TConexao adm;
    adm.Configurar(DbFixture::Admin(banco));
    adm.Conectar();
    // 50,000 products sold by the unit and by the box of 12: 100,000 packagings
    DbFixture::Executar(adm,
                        QStringLiteral("INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, unidade, "
                                       "Situacao, Quantidade, Custo, Margem, Maximo, Minimo, "
                                       "Categoria, DataCadastro, DataAtualizacao, ncm, csosn, cfop, CST) "
                                       "SELECT 1, CONCAT('PRODUTO ', LPAD(seq, 6, '0')), CONCAT('20', "
                                       "LPAD(seq, 11, '0')), 'UN', 'A', 100000, "
                                       "0.50 + (seq % 5000) / 100, 30, 1000, 10, 'MERCEARIA', CURDATE(), "
                                       "NOW(), '19059090', '102', 5102, '00' "
                                       "FROM seq_1_to_50000"));
    DbFixture::Executar(
        adm,
        QStringLiteral(
            "INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto) "
            "SELECT 1, Codigo, 'UN', 1, CodigoBarras, 0 FROM Produto WHERE CodigoBarras LIKE '20%'"));
    // The box takes its code from the unit's by swapping the prefix: product 1 has 2000000000001
    // for the unit and 2100000000001 for the box of 12.
    DbFixture::Executar(
        adm,
        QStringLiteral(
            "INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto) "
            "SELECT 1, Codigo, 'CX', 12, CONCAT('21', SUBSTRING(CodigoBarras, 3)), 5 FROM Produto WHERE "
            "CodigoBarras LIKE '20%'"));
    const qlonglong embalagens =
        DbFixture::Escalar(adm, QStringLiteral("SELECT COUNT(*) FROM ProdutoEmbalagem")).toLongLong();
    Gateway::Executar(
        DM->Conn, QStringLiteral("Call SP_AbrirCaixa(:Codigo,:CodFunc,:ValorInicial,:CodEmpresa,:CodCnpj) "),
        [](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(1);
            q.ParamByName(QStringLiteral("CodFunc")).SetAsInteger(0);
            q.ParamByName(QStringLiteral("ValorInicial")).SetAsFloat(100);
            q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(DbFixture::Empresa1);
            q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(QString::fromLatin1(DbFixture::Cnpj1));
        });

    TFrmPedido till;
    till.NovaVenda();
    if (till.CodPedido <= 0) Falhar(QStringLiteral("a venda não começou"));
    QLineEdit *barras = till.findChild<QLineEdit *>(QStringLiteral("EdtCodBarras"));
    // Even i gives a unit code, odd i a box code. 7919 shares no factor with 50000, so 50,000
    // consecutive values of i reach 50,000 different products, spread over the catalogue. For i =
    // 1 the code is 2100000007920; for i = 1000, 7919000 % 50000 = 19000, giving 2000000019001.
    auto codigo = [](int i) {
        return QStringLiteral("%1%2")
            .arg(i % 2 ? 21 : 20)
            .arg(1 + (i * 7919) % 50000, 11, 10, QLatin1Char('0'));
    };
    // Uses i from 0 to 49, while the measured rounds start at 1000, so no measured item repeats a
    // product already in the sale.
    for (int i = 0; i < 50; ++i) {
        barras->setText(codigo(i));
        till.InserirItem();
    }
    if (DM->CdsItemPedido.RecordCount() != 50) Falhar(QStringLiteral("a venda não tem 50 itens"));

    // Takes the last item out again (not timed), so the sale always holds 50 items.
    auto tirarUltimo = [&] {
        TPedidoVendaController c;
        c.PedidoVendaModel()->CodPedido = till.CodPedido;
        // The item to delete is taken from the loaded dataset, not from the database, so the
        // dataset must already show the newest item as its last row. ConsultaItem then reloads it
        // for the next round.
        DM->CdsItemPedido.Last();
        c.PedidoVendaModel()->CodItem =
            static_cast<int>(DM->CdsItemPedido.FieldByName(QStringLiteral("CodItem")).AsInteger());
        if (!c.ExcluirItem() || !c.ConsultaItem()) Falhar(QStringLiteral("o item não saiu"));
    };

    const QByteArray cnpj = QByteArray(DbFixture::Cnpj1);
    // the C API's statements are prepared once, as the gateway keeps its own prepared
    std::unique_ptr<TChamada> consulta, inserir, itens;
    {
        // The lock covers the use of the native handle and is released at the end of the block,
        // before the till works on the same connection again.
        auto trava = DM->Conn.Travar();
        MYSQL *m = DM->Conn.Nativa();
        consulta = std::make_unique<TChamada>(m, "Call SP_ConsultaProdutoVenda (?, ?,?)");
        inserir = std::make_unique<TChamada>(m, "Call SP_InserirItemPedidoVenda (?,?,?,?,?,?,?,?,?,?)");
        itens = std::make_unique<TChamada>(m, "Call SP_ConsultarItemPedidoVenda (?,?,?)");
    }
    std::vector<double> tTill, tBruto;
    for (int i = 0; i < Aquecimento + Rodadas; ++i) {
        const QString cod = codigo(1000 + i);
        // the till
        barras->setText(cod);
        // Filling the box stays outside the measured time; only InserirItem is inside it. The
        // count check and the removal come after the second reading.
        const auto a = Relogio::now();
        till.InserirItem();
        const auto b = Relogio::now();
        if (DM->CdsItemPedido.RecordCount() != 51) Falhar(QStringLiteral("o item não entrou"));
        tirarUltimo();
        // the same three calls through the C API, on the same connection
        double bruto = 0;
        {
            // Taken before the clock starts, so waiting for the lock is not charged to the C API.
            auto trava = DM->Conn.Travar();
            const auto c = Relogio::now();
            long long empresa = DbFixture::Empresa1, venda = till.CodPedido, produto = 0, quant = 1,
                      quantTela = 1;
            const QByteArray cb = cod.toLatin1();
            // The look-up must run first: the insert binds produto, which gets its value here.
            produto = consulta->Rodar({Texto(cb), Inteiro(empresa), Texto(cnpj)}).toLongLong();
            // A constant price, not the one the look-up returned; it only has to be valid input
            // for the insert.
            QByteArray preco = "1.0000";
            inserir->Rodar({Inteiro(venda), Inteiro(produto), Inteiro(quant), Inteiro(quantTela),
                            Texto(preco), Texto("0"), Texto(preco), Inteiro(empresa), Texto(cnpj),
                            Texto(cb)});
            // The result is ignored, but Rodar still fetches all 51 rows, the counterpart of the
            // till's reload.
            itens->Rodar({Inteiro(venda), Inteiro(empresa), Texto(cnpj)});
            bruto = Ms(c, Relogio::now());
        }
        {
            // The direct insert did not pass through the dataset. Without this reload, tirarUltimo
            // would find the last of the 50 earlier items and delete that one instead.
            TPedidoVendaController c;
            c.PedidoVendaModel()->CodPedido = till.CodPedido;
            c.ConsultaItem();
        }
        tirarUltimo();
        // Both samples of a round are kept or dropped together, so the two medians cover the same
        // 300 barcodes.
        if (i >= Aquecimento) {
            tTill.push_back(Ms(a, b));
            tBruto.push_back(bruto);
        }
    }
    const double mt = Mediana(tTill), mb = Mediana(tBruto);
    std::printf("Registro de um item no caixa (%lld embalagens, 50 itens na venda, %d rodadas)\n", embalagens,
                Rodadas);
    std::printf(
        "  caixa (consulta, inclusão, recarga da grade, total, imagem): mediana %.3f ms  [meta < 5 ms] %s\n",
        mt, mt < 5 ? "ok" : "ACIMA");
    std::printf("  API C pura (as mesmas três chamadas):                      mediana %.3f ms\n", mb);
    // This divides one median by the other, not round by round: 4.0 ms against 3.2 ms gives 1.25,
    // within the goal. A missed goal only changes the printed word; the exit code stays 0.
    std::printf("  razão caixa / API C: %.2f  [meta <= 1,3] %s\n", mt / mb, mt / mb <= 1.3 ? "ok" : "ACIMA");
    // Closing a statement talks to its connection, so they are closed here while the session is
    // still alive.
    consulta.reset();
    inserir.reset();
    itens.reset();
    return 0;
}
