#pragma once
// The receipt printer: lines in the tag language become ESC/POS bytes, buffered and sent to the
// destination the settings name. Tags:
//   "</zera>"            resets the formatting (and selects the code page again)
//   "</linha_simples>"   a full-width line of single dashes
//   "<n>" ... "</n>"     bold on, bold off
//   "<c>" ... "</c>"     condensed font on, condensed font off
//   "<qrcode>" ... "</qrcode>"  a QR code of the text between (printable ASCII), drawn by the printer
// Text is encoded into the printer's code page (pc850, pc860 or wpc1252); a character the page lacks
// prints as '?', control characters are dropped (a text can never become a printer command). Lines keep
// to the columns of the font (48 normal, 64 condensed): spaces beyond them are dropped, text wraps.
//
// Destinations: a device ("/dev/usb/lp0"; "USB" names it), a file (the bytes are appended) or
// "host:port" for a network printer (raw TCP, usually port 9100). A destination that cannot be opened,
// or that does not take the bytes within the time-out, raises EImpressora.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class EImpressora : public std::runtime_error {
public:
    explicit EImpressora(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}
};

// Tags to bytes, keeping the bold/condensed state from line to line.
class TConversorEscPos {
public:
    // EImpressora for a code page other than pc850, pc860 or wpc1252.
    explicit TConversorEscPos(const QString &paginaCodigo = QStringLiteral("pc850"), int colunas = 48);
    QByteArray Inicializar() const; // ESC @ and the code page
    QByteArray Linha(const QString &linha);
    QByteArray Corte() const;                      // full cut
    QByteArray Texto(const QString &texto) const;  // the text in the code page
    QByteArray QrCode(const QString &dados) const; // the printer's own QR code, centred

    static bool PaginaValida(const QString &paginaCodigo);

private:
    QByteArray Pagina() const;
    void Marca(int acao, QByteArray &saida, int &coluna, bool &temConteudo);
    QString FPagina;
    int FColunas;
    bool FNegrito = false;
    bool FCondensado = false;
};

class TImpressora {
public:
    TImpressora();
    ~TImpressora(); // closes without sending what is still buffered
    TImpressora(const TImpressora &) = delete;
    TImpressora &operator=(const TImpressora &) = delete;

    QString Porta = QStringLiteral("/dev/usb/lp0");
    QString PaginaCodigo = QStringLiteral("pc850");
    int Colunas = 48;
    int LinhasBuffer = 0; // lines kept before sending; 0 sends every line at once
    int TimeOut = 7000;   // milliseconds to open the destination and to take each block of bytes
    int LinhasEntreCupons = 0;

    void Ativar();    // opens the destination and starts the printer; EImpressora
    void Desativar(); // sends what is buffered and closes; EImpressora when it cannot be sent
    bool Ativo() const;
    void ImprimirLinha(const QString &linha);
    void Imprimir(const QStringList &linhas);
    void CortarPapel();

private:
    struct TDestino;
    void Enviar();
    std::unique_ptr<TDestino> FDestino;
    std::unique_ptr<TConversorEscPos> FConversor;
    QByteArray FPendente;
    int FLinhasPendentes = 0;
};

// The text helpers of receipts and vouchers.
namespace TextoImpressao {
// Shorter than `largura`: trunc((largura - length) / 2) spaces before and spaces after up to `largura`;
// otherwise the first `largura` characters.
QString Centralizar(const QString &texto, int largura = 48);
// Shorter than `n`: spaces after up to `n`; otherwise the first `n` characters.
QString Esquerda(const QString &texto, int n);
} // namespace TextoImpressao
