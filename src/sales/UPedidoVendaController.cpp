#include "UPedidoVendaController.h"

#include "UDataHora.h"
#include "UEmissaoNfce.h"
#include "UImpressora.h"
#include "ULoginCancelamentos.h"
#include "USondaConexao.h"
#include "UUsuarioController.h"
#include "U_Dm.h"
#include "U_NfceModel.h"

TPedidoVendaController::TPedidoVendaController() : FPedidoVendaModel(std::make_unique<TPedidoVendaModel>()) {}

TPedidoVendaController::~TPedidoVendaController() = default;

void TPedidoVendaController::Carimbar() {
    FPedidoVendaModel->CodEmpresa = DM->CodEmpresa();
    FPedidoVendaModel->CodCnpj = DM->CodCnpj();
}

bool TPedidoVendaController::Inserir() {
    Carimbar();
    return FPedidoVendaModel->Inserir();
}

bool TPedidoVendaController::Alterar() {
    Carimbar();
    return FPedidoVendaModel->Alterar();
}

bool TPedidoVendaController::Excluir() {
    Carimbar();
    return FPedidoVendaModel->Excluir();
}

bool TPedidoVendaController::InserirItem() {
    Carimbar();
    return FPedidoVendaModel->InserirItem();
}

bool TPedidoVendaController::ExcluirItem() {
    Carimbar();
    return FPedidoVendaModel->ExcluirItem();
}

bool TPedidoVendaController::ConsultaPedidos() {
    Carimbar();
    return FPedidoVendaModel->ConsultaPedidos();
}

bool TPedidoVendaController::FechadaAssimMesmo() {
    Carimbar();
    bool aberta = true;
    return FPedidoVendaModel->VendaEmAberto(aberta) && !aberta;
}

bool TPedidoVendaController::ConsultaItem() {
    Carimbar();
    return FPedidoVendaModel->ConsultarItem();
}

bool TPedidoVendaController::ConsultaProdutoVenda() {
    Carimbar();
    if (!FPedidoVendaModel->ConsultaProdutoVenda()) return false;
    Quantidade = 1;
    Desconto = 0;
    return true;
}

bool TPedidoVendaController::BaixaEstoque() {
    Carimbar();
    return FPedidoVendaModel->BaixaEstoque();
}

void TPedidoVendaController::LimparItens() {
    Carimbar();
    FPedidoVendaModel->LimparItens();
}

bool TPedidoVendaController::RelVendas() {
    Carimbar();
    return FPedidoVendaModel->RelVendas();
}

bool TPedidoVendaController::RelCancelados() {
    Carimbar();
    return FPedidoVendaModel->RelCancelados();
}

int TPedidoVendaController::IniciarVenda() {
    if (!Inserir() || !ConsultaPedidos()) return 0;
    TMemTable &pedidos = DM->CdsPedidoVenda;
    if (pedidos.IsEmpty() || !pedidos.TemCampo(QStringLiteral("VendaPropria"))) return 0;
    pedidos.Last();
    if (pedidos.FieldByName(QStringLiteral("VendaPropria")).AsInteger() != 1) return 0;
    return static_cast<int>(pedidos.FieldByName(QStringLiteral("codigo")).AsInteger());
}

bool TPedidoVendaController::VerificaItens() {
    return DM->CdsItemPedido.IsEmpty();
}

TPedidoVendaController::TConsentimento TPedidoVendaController::PedirConsentimento(QWidget *dono) {
    TConsentimento c;
    {
        TFrmLoginCancelamentos dialogo(dono);
        dialogo.exec();
        c.Cancelado = dialogo.Cancelado;
        c.Motivo = dialogo.MotivoCancelamento;
        c.Gerente = dialogo.Cancelado ? 0 : dialogo.CodGerente;
    }
    // Without a consent, the logged-in user's own rights.
    c.Permitido = !c.Cancelado || TUsuarioController().Permissao();
    return c;
}

void TPedidoVendaController::ImprimirCupom(TValoresCupom valores) {
    valores.DataHora = DataHora::Agora();
    valores.Operador = DM->Sessao.FieldByName(QStringLiteral("Nome")).AsString();
    Imprimir(CupomVenda::Linhas(DM->CdsEmpresa, DM->CdsItemPedido, valores));
}

bool TPedidoVendaController::NfceAtiva() {
    TNfceModel nfce;
    nfce.CodEmpresa = DM->CodEmpresa();
    nfce.CodCnpj = DM->CodCnpj();
    return nfce.Ativa();
}

std::optional<TDanfeNfce> TPedidoVendaController::EmitirNfce(int codPedido,
                                                             std::function<void(bool)> aguardando) {
    TEmissaoNfce emissao;
    emissao.CodEmpresa = DM->CodEmpresa();
    emissao.CodCnpj = DM->CodCnpj();
    emissao.Aguardando = std::move(aguardando);
    return emissao.Emitir(codPedido);
}

bool TPedidoVendaController::EnviarFilaNfce(TEnvioFilaNfce &envio) {
    return envio.Iniciar(DM->Configuracao, DM->Conn.Parametros(), DM->CodEmpresa(), DM->CodCnpj());
}

void TPedidoVendaController::ImprimirDanfe(const TDanfeNfce &danfe) {
    Imprimir(DanfeNfce::Linhas(danfe));
}

void TPedidoVendaController::Imprimir(const QStringList &linhas) {
    TImpressora impressora;
    impressora.Porta = DM->Configuracao.DispositivoImpressora;
    if (!DM->Configuracao.PaginaCodigo.isEmpty()) impressora.PaginaCodigo = DM->Configuracao.PaginaCodigo;
    impressora.LinhasBuffer = 2000;
    try {
        impressora.Ativar();
        impressora.TimeOut = 7000;
        impressora.Imprimir(linhas);
        impressora.CortarPapel();
    } catch (...) {
        try {
            impressora.Desativar();
        } catch (...) {
        }
        throw;
    }
    impressora.Desativar();
}

TSondaConexao *TPedidoVendaController::VigiarConexao(QObject *dono) {
    // A connection of its own: a busy call of the till never turns the light red, and a server that
    // stops answering does within a few seconds.
    return new TSondaConexao(DM->Conn, std::chrono::seconds(2), dono);
}

bool TPedidoVendaController::Conectado() {
    return DM->Conn.Conectado();
}

bool TPedidoVendaController::VariosServidores() {
    return DM->Conn.Servidores() > 1;
}
