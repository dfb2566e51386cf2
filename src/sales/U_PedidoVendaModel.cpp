#include "U_PedidoVendaModel.h"

#include "UCodigoBarras.h"
#include "UDataHora.h"
#include "U_Dm.h"
#include "U_Gateway.h"
#include "U_NfceModel.h"

#include <functional>

namespace {

void Empresa(TQuery &q, int codEmpresa, const QString &cnpj) {
    q.ParamByName(QStringLiteral("CodEmpresa")).SetAsInteger(codEmpresa);
    q.ParamByName(QStringLiteral("CodCnpj")).SetAsString(cnpj);
}

// The text with which the procedures refuse to book onto a register that has no open shift.
const QString TextoCaixaFechado = QStringLiteral("O caixa está fechado.");

} // namespace

bool TPedidoVendaModel::CaixaFechado() const {
    return MensagemErro == TextoCaixaFechado;
}

bool TPedidoVendaModel::Inserir() {
    return Gateway::TentarGuardandoRecusa(MensagemErro, [this] {
        Gateway::Executar(
            Dm->Conn,
            QStringLiteral(
                "Call SP_InserirPedidoVenda (:Data,:Vendedor,:Cliente,:TotalDesconto,:TotalPedido,:Caixa,"
                ":CodEmpresa,:CodCnpj) "),
            [this](TQuery &q) {
                q.ParamByName(QStringLiteral("Data")).SetAsDateTime(DataHora::Agora());
                q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(Vendedor);
                q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(Cliente);
                q.ParamByName(QStringLiteral("TotalDesconto")).SetAsCurrency(TotalDesconto);
                q.ParamByName(QStringLiteral("TotalPedido")).SetAsCurrency(TotalPedido);
                q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(Caixa);
                Empresa(q, CodEmpresa, CodCnpj);
            });
    });
}

bool TPedidoVendaModel::Alterar() {
    TConexao &conexao = Dm->Conn;
    const bool ok = Gateway::TentarGuardandoRecusa(MensagemErro, [&] {
        conexao.StartTransaction();
        Gateway::Executar(
            conexao,
            QStringLiteral(
                "Call SP_AlterarPedidoVenda (:Data,:Vendedor,:Cliente,:TotalDesconto,:TotalPedido,:Debito,"
                ":Credito,:Dinheiro,:Cheque,:Outros,:Pix,:Troco,:Codigo,:CodEmpresa,:CodCnpj) "),
            [this](TQuery &q) {
                q.ParamByName(QStringLiteral("Data")).SetAsDateTime(DataHora::Agora());
                q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(Vendedor);
                q.ParamByName(QStringLiteral("Cliente")).SetAsInteger(Cliente);
                q.ParamByName(QStringLiteral("TotalDesconto")).SetAsCurrency(TotalDesconto);
                q.ParamByName(QStringLiteral("TotalPedido")).SetAsCurrency(TotalPedido);
                q.ParamByName(QStringLiteral("Debito")).SetAsMoeda(Debito);
                q.ParamByName(QStringLiteral("Credito")).SetAsMoeda(Credito);
                q.ParamByName(QStringLiteral("Dinheiro")).SetAsMoeda(Dinheiro);
                q.ParamByName(QStringLiteral("Cheque")).SetAsMoeda(Cheque);
                q.ParamByName(QStringLiteral("Outros")).SetAsMoeda(Outros);
                q.ParamByName(QStringLiteral("Pix")).SetAsMoeda(Pix);
                q.ParamByName(QStringLiteral("Troco")).SetAsMoeda(Troco);
                q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(CodPedido);
                Empresa(q, CodEmpresa, CodCnpj);
            });
        TNfceModel nfce;
        nfce.Dm = Dm;
        nfce.CodEmpresa = CodEmpresa;
        nfce.CodCnpj = CodCnpj;
        nfce.Reservar(CodPedido, DocumentoConsumidor);
        conexao.Commit();
    });
    if (!ok) conexao.Rollback();
    return ok;
}

bool TPedidoVendaModel::Excluir() {
    return Gateway::TentarExecutar(
        Dm->Conn,
        QStringLiteral(
            "Call SP_DeletarPedidoVenda (:Codigo,:CodEmpresa,:CodCnpj,:Vendedor,:Motivo,:Gerente) "),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(CodPedido);
            Empresa(q, CodEmpresa, CodCnpj);
            q.ParamByName(QStringLiteral("Vendedor")).SetAsInteger(Vendedor);
            q.ParamByName(QStringLiteral("Motivo")).SetAsString(MotivoCancelamento);
            q.ParamByName(QStringLiteral("Gerente")).SetAsInteger(Gerente);
        });
}

bool TPedidoVendaModel::InserirItem() {
    const QString texto = QStringLiteral(
        "Call SP_InserirItemPedidoVenda (:CodigoPedido,:Produto,:Quantidade,:QuantTela,:ValorUnitario,"
        ":Desconto,:Total,:CodEmpresa,:CodCnpj,:CodBarras)");
    return Gateway::TentarGuardandoRecusa(MensagemErro, [this, &texto] {
        Gateway::Executar(Dm->Conn, texto, [this](TQuery &q) {
            q.ParamByName(QStringLiteral("CodigoPedido")).SetAsInteger(CodPedido);
            q.ParamByName(QStringLiteral("Produto")).SetAsInteger(Produto);
            q.ParamByName(QStringLiteral("Quantidade")).SetAsInteger(Quantidade);
            q.ParamByName(QStringLiteral("QuantTela")).SetAsInteger(QuantTela);
            q.ParamByName(QStringLiteral("ValorUnitario")).SetAsMoeda(ValorUnitario);
            q.ParamByName(QStringLiteral("Desconto")).SetAsMoeda(Desconto);
            q.ParamByName(QStringLiteral("Total")).SetAsMoeda(Total);
            Empresa(q, CodEmpresa, CodCnpj);
            q.ParamByName(QStringLiteral("CodBarras")).SetAsString(CodBarras.trimmed());
        });
    });
}

bool TPedidoVendaModel::ExcluirItem() {
    return Gateway::TentarExecutar(
        Dm->Conn,
        QStringLiteral(
            "Call SP_DeletarItemPedidoVenda (:CodPedido,:CodItem,:CodEmpresa,:CodCnpj,:Gerente,:Motivo) "),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("CodPedido")).SetAsInteger(CodPedido);
            q.ParamByName(QStringLiteral("CodItem")).SetAsInteger(CodItem);
            Empresa(q, CodEmpresa, CodCnpj);
            q.ParamByName(QStringLiteral("Gerente")).SetAsInteger(Gerente);
            q.ParamByName(QStringLiteral("Motivo")).SetAsString(MotivoCancelamento);
        });
}

namespace {
const QString TxtConsultaPedidos = QStringLiteral("Call SP_ConsultaPedidos (:CodEmpresa,:CodCnpj)");
}

bool TPedidoVendaModel::ConsultaPedidos() {
    return Gateway::TentarAbrirEm(Dm->Conn, Dm->CdsPedidoVenda, TxtConsultaPedidos,
                                  [this](TQuery &q) { Empresa(q, CodEmpresa, CodCnpj); });
}

bool TPedidoVendaModel::VendaEmAberto(bool &aberta) {
    TMemTable pedidos;
    if (!Gateway::TentarAbrirEm(Dm->Conn, pedidos, TxtConsultaPedidos,
                                [this](TQuery &q) { Empresa(q, CodEmpresa, CodCnpj); }))
        return false;
    aberta = false;
    for (int i = 0; i < pedidos.RecordCount() && !aberta; ++i)
        aberta = pedidos.Campo(i, QStringLiteral("codigo")).AsInteger() == CodPedido;
    return true;
}

bool TPedidoVendaModel::ConsultarItem() {
    return Gateway::TentarAbrirEm(
        Dm->Conn, Dm->CdsItemPedido,
        QStringLiteral("Call SP_ConsultarItemPedidoVenda (:Codigo,:CodEmpresa,:CodCnpj)"), [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(CodPedido);
            Empresa(q, CodEmpresa, CodCnpj);
        });
}

bool TPedidoVendaModel::ConsultaProdutoVenda() {
    const std::optional<TProdutoVenda> p = CodigoBarras::Resolver(Dm->Conn, CodBarras, CodEmpresa, CodCnpj);
    const TProdutoVenda achado = p.value_or(TProdutoVenda{});
    CodPro = achado.CodPro;
    PrecoVenda = achado.PrecoVenda;
    CaminhoImg = achado.CaminhoImg;
    Descripro = achado.Descripro;
    Fator = achado.Fator;
    return p.has_value();
}

bool TPedidoVendaModel::BaixaEstoque() {
    return Gateway::TentarExecutar(
        Dm->Conn, QStringLiteral("Call sp_BaixaEstoque (:Codigo,:CodEmpresa,:CodCnpj)"), [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Codigo")).SetAsInteger(CodPedido);
            Empresa(q, CodEmpresa, CodCnpj);
        });
}

void TPedidoVendaModel::LimparItens() {
    Gateway::AbrirEm(Dm->Conn, Dm->CdsItemPedido, QStringLiteral("Call SP_LimparItem (:CodEmpresa,:CodCnpj)"),
                     [this](TQuery &q) { Empresa(q, CodEmpresa, CodCnpj); });
}

bool TPedidoVendaModel::RelVendas() {
    const TLeituraLonga longa(Dm->Conn, TDM::TempoLeituraRelatorio);
    return Gateway::TentarAbrirEm(
        Dm->Conn, Dm->CdsRelVendas,
        QStringLiteral("Call SP_RelatorioVendas (:Dtaini, :Dtafim,:CodEmpresa,:CodCnpj,:Caixa)"),
        [this](TQuery &q) {
            q.ParamByName(QStringLiteral("Dtaini")).SetAsDateTime(Dataini);
            q.ParamByName(QStringLiteral("Dtafim")).SetAsDateTime(Datafim);
            Empresa(q, CodEmpresa, CodCnpj);
            q.ParamByName(QStringLiteral("Caixa")).SetAsInteger(Caixa);
        });
}

bool TPedidoVendaModel::RelCancelados() {
    const TLeituraLonga longa(Dm->Conn, TDM::TempoLeituraRelatorio);
    return Gateway::TentarAbrirEm(
        Dm->Conn, Dm->CdsRelCancelados,
        QStringLiteral("Call SP_RelCancelados (:CodEmpresa,:CodCnpj,:Dtaini,:Dtafim)"), [this](TQuery &q) {
            Empresa(q, CodEmpresa, CodCnpj);
            q.ParamByName(QStringLiteral("Dtaini")).SetAsDateTime(Dataini);
            q.ParamByName(QStringLiteral("Dtafim")).SetAsDateTime(Datafim);
        });
}
