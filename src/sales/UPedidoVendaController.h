#pragma once
// Stamps the session company onto the sale model and runs its operations; for the till, also the
// connection check, the receipt and the manager's consent.
#include "UCupomVenda.h"
#include "UDanfeNfce.h"
#include "UFilaNfce.h"
#include "U_PedidoVendaModel.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;
class TSondaConexao;

class TPedidoVendaController {
public:
    TPedidoVendaController();
    ~TPedidoVendaController();
    TPedidoVendaController(const TPedidoVendaController &) = delete;
    TPedidoVendaController &operator=(const TPedidoVendaController &) = delete;

    TPedidoVendaModel *PedidoVendaModel() const { return FPedidoVendaModel.get(); }

    // Set to 1 and 0 by a successful ConsultaProdutoVenda.
    int Quantidade = 0;
    double Desconto = 0;

    bool Inserir();
    bool Alterar();
    bool Excluir();
    bool InserirItem();
    bool ExcluirItem();
    bool ConsultaPedidos();
    // After a failed Alterar: true when the sale is no longer open, that is, the close reached the
    // server although its answer was lost (only this till closes or cancels its sale).
    bool FechadaAssimMesmo();
    bool ConsultaItem();
    bool ConsultaProdutoVenda(); // database errors are not caught
    bool BaixaEstoque();
    void LimparItens(); // database errors are not caught
    bool RelVendas();
    bool RelCancelados();
    // Starts a sale (Inserir with the model's values) and learns its code: the last row of the open
    // sales when the database marks it as this till's own ("VendaPropria"), where DM->CdsPedidoVenda
    // is left. 0 when no sale was started or its code cannot be told for sure: then no item may be
    // rung up, since the last row may be another till's sale.
    int IniciarVenda();
    // True when the item table of the sale holds no row.
    static bool VerificaItens();

    // A manager's consent to one action of the till (the supervisor dialog): it lends the manager's
    // rights to that action only; the session stays the logged-in user's.
    struct TConsentimento {
        bool Cancelado = true; // the dialog was left without a manager's name and password
        QString Motivo;
        int Gerente = 0;        // the manager who consented, 0 when cancelled
        bool Permitido = false; // consented, or (cancelled) the logged-in user may act on their own
    };
    static TConsentimento PedirConsentimento(QWidget *dono);

    // Prints the closed sale's receipt (its items on DM->CdsItemPedido, the company on
    // DM->CdsEmpresa, the acting user's name) on the configured printer; raises when it cannot.
    static void ImprimirCupom(TValoresCupom valores);

    // Whether the company issues NFC-e (the payment screen then offers the consumer's document).
    static bool NfceAtiva();
    // Issues the closed sale's NFC-e: the DANFE to print, or nothing when the company issues none.
    // ENfce, with the reason, when it could not be issued (the sale stays closed; its number stays
    // recorded to be voided).
    // `aguardando` is told true before the wait for the state's service and false after it.
    static std::optional<TDanfeNfce> EmitirNfce(int codPedido, std::function<void(bool)> aguardando = {});
    // Starts a background pass over the company's notes still to be sent (see TFilaNfce); false when
    // one is under way.
    static bool EnviarFilaNfce(TEnvioFilaNfce &envio);
    // Prints a DANFE NFC-e on the configured printer; raises when it cannot.
    static void ImprimirDanfe(const TDanfeNfce &danfe);

    // The till's connection check: a watcher of the data module's server (see TSondaConexao), owned
    // by `dono`, started every PeriodoSondagem; and whether the program's own link is still up after a
    // call failed (never waits).
    static TSondaConexao *VigiarConexao(QObject *dono);
    static bool Conectado();
    // Whether the settings list several servers (the nodes of a cluster) to move between.
    static bool VariosServidores();
    static inline std::chrono::milliseconds PeriodoSondagem{2000};

private:
    void Carimbar();
    static void Imprimir(const QStringList &linhas);
    std::unique_ptr<TPedidoVendaModel> FPedidoVendaModel;
};
