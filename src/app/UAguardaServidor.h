#pragma once
// Started while the database server is down or not answering: says so and tries again every few
// seconds, until the server answers (accepted) or the operator gives up with "Sair" or Esc (rejected).
#include <QDialog>
#include <QString>
#include <functional>
#include <future>
#include <memory>

namespace Ui {
class TFrmAguardaServidor;
}
class QTimer;

// One attempt's outcome: the error number and message, or number 0 when the server answered.
struct TTentativaConexao {
    unsigned Codigo = 0;
    QString Mensagem; // ends with the library's own text ("Detalhe: ...")
};

class TFrmAguardaServidor : public QDialog {
    Q_OBJECT
public:
    // `tentar` runs apart from the window (it may wait for the connection's time-out) and must not
    // touch widgets or the data module.
    TFrmAguardaServidor(const QString &mensagem, std::function<TTentativaConexao()> tentar,
                        int segundosEntreTentativas, QWidget *parent = nullptr);
    ~TFrmAguardaServidor() override;

    // The last failed attempt's message (the one shown).
    QString Mensagem() const;

private:
    void Tique();
    void MostrarContagem();

    std::unique_ptr<Ui::TFrmAguardaServidor> ui;
    std::function<TTentativaConexao()> FTentar;
    std::future<TTentativaConexao> FTentativa;
    QTimer *FRelogio;
    int FIntervalo;
    int FRestante; // tenths of a second until the next attempt
};
