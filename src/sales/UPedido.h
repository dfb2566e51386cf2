#pragma once
// The till: a full-screen window, driven by function keys, from which the operator starts a sale,
// rings items up by barcode, takes payment, prints the receipt and, with a manager's consent, deletes
// items, cancels the sale or withdraws cash. It closes only through "F10 - Finalizar" with no sale
// in progress.
//
// Every TPedidoVendaController::PeriodoSondagem (two seconds) a worker thread checks the connection;
// the result comes back to the window through a queued call. Only one check runs at a time; one that
// has not answered in time shows "Offline".
#include "UMensagem.h"
#include "UMoeda.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <memory>
#include <thread>

namespace Ui {
class TFrmPedido;
}
class TMemTableModel;
class TPedidoVendaController;
class TSondaConexao;
class QTimer;
class TEnvioFilaNfce;

class TFrmPedido : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPedido(QWidget *dono = nullptr);
    ~TFrmPedido() override;

    // The screen's values (shared with the payment screen and the receipt).
    int CodPedido = 0;
    double DataPedido = 0;
    int CodVendedor = 0;
    int CodCliente = 0;
    int Caixa = 0;
    QString NomeCaixa;
    int Produto = 0;
    TMoeda PrecoVenda;  // of the packaging sold (factor x the unit's price), in whole cents
    int Quantidade = 0; // packages for the next item, 1 to QuantidadeMaxima; 0 means 1
    double Desconto = 0;
    TMoeda Total; // of the item being rung up, in whole cents
    TMoeda TotalPedido;
    double TotalDesconto = 0;
    TMoeda Debito, Credito, Dinheiro, Cheque, Outros, Pix, Troco;
    static constexpr int QuantidadeMaxima = 9999;
    QString TipoPagamento;
    bool ImprimirCumpo = false;
    QString DocumentoConsumidor; // the consumer's CPF/CNPJ for the fiscal note, digits; empty: none
    QString MotivoCancelamento;
    int CodGerente = 0; // the manager who consented last (supervisor authorisation)

    void Limpar();
    bool CapaPedido();
    bool Permissao();
    void RestoreFocus();
    void Cupom(); // raises when the receipt cannot be printed

    // The actions of the keys and buttons.
    void NovaVenda();     // F2
    void CancelarVenda(); // F3
    void ExcluirItem();   // F4
    void Sangria();       // F5
    void ConsultaPreco(); // F6
    void Pagamento();     // F7
    void Finalizar();     // F10
    void Multiplicador(); // F12
    void InserirItem();   // Enter (or the scanner's Enter) in the barcode field

    // The connection probe (run by the five-second timer) and its result.
    void SondarConexao();
    bool Online() const;
    // Starts a background pass over the fiscal notes still to be sent (also every PeriodoFilaNfce).
    void EnviarFilaNfce();
    static constexpr int PeriodoFilaNfce = 30000;
    TEnvioFilaNfce *FilaNfce() const { return FEnvioNfce; }

signals:
    void ConexaoVerificada(bool online); // after each probe result has been applied

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void reject() override;
    bool eventFilter(QObject *alvo, QEvent *evento) override;

private:
    void MontarGrade();
    void LigarTeclas();
    void IniciarRelogios();
    bool Autorizar(bool &cancelado); // the manager's consent (TPedidoVendaController)
    QString CodigoLido();
    bool PrecificarItem(TPedidoVendaController &c);
    void GravarItem(TPedidoVendaController &c);
    bool EscolherPagamento();
    void ConcluirVenda(TPedidoVendaController &c);
    void AplicarConexao(bool online);
    void SemConexao();
    // A message of the till; the focus then goes back to the barcode field.
    void Avisar(const QString &texto, const QString &titulo, TIcone icone);
    void FocarCodBarras(); // the barcode field, its text selected; the screen while it is disabled
    // A refusal of a sale operation: the register closed meanwhile, else `padrao` followed by the
    // database's own words (`doBanco`), or by "Tente novamente." when the database gave none.
    void Recusa(const QString &padrao, const QString &doBanco, bool caixaFechado);
    void AjustarColunas(); // the items grid: the other columns to their contents, the rest to the name
    bool ConexaoPerdida(); // after a failed call: true (and "Offline", the message) when the link is gone
    void VoltarLivre();
    void MostrarTotal();
    void PosicionarNomeCaixa();
    std::unique_ptr<Ui::TFrmPedido> ui;
    TMemTableModel *FGrade = nullptr;
    QTimer *FRelogio = nullptr;
    QTimer *FSondagem = nullptr;
    QTimer *FFilaNfce = nullptr;
    TEnvioFilaNfce *FEnvioNfce = nullptr;
    TSondaConexao *FSonda = nullptr;
    bool FPodeFechar = false;
    bool FInserindo = false;
    QString FRecusaInicio;            // the database's refusal of the last CapaPedido
    bool FInicioCaixaFechado = false; // ... because the register was closed
    QPointer<QWidget> FLastFocusedControl;
};
