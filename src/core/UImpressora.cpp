#include "UImpressora.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr char ESC = '\x1b';
constexpr char GS = '\x1d';

struct TPagina {
    const char *Nome;
    const char *Iconv;
    char Comando; // the n of ESC t n
};
constexpr TPagina Paginas[] = {{"pc850", "CP850", 2}, {"pc860", "CP860", 3}, {"wpc1252", "CP1252", 16}};

const TPagina *AcharPagina(const QString &nome) {
    for (const TPagina &p : Paginas)
        if (nome.compare(QLatin1String(p.Nome), Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

QString Erro(int numero) {
    return QString::fromLocal8Bit(std::strerror(numero));
}

} // namespace

// --- TConversorEscPos ----------------------------------------------------------------------------

TConversorEscPos::TConversorEscPos(const QString &paginaCodigo, int colunas)
    : FPagina(paginaCodigo.trimmed().toLower()), FColunas(colunas > 0 ? colunas : 48) {
    if (!PaginaValida(FPagina))
        throw EImpressora(
            QStringLiteral(
                "Página de código da impressora desconhecida: \"%1\" (use pc850, pc860 ou wpc1252).")
                .arg(paginaCodigo));
}

bool TConversorEscPos::PaginaValida(const QString &paginaCodigo) {
    return AcharPagina(paginaCodigo.trimmed()) != nullptr;
}

QByteArray TConversorEscPos::Pagina() const {
    QByteArray b;
    b.append(ESC).append('t').append(AcharPagina(FPagina)->Comando);
    return b;
}

QByteArray TConversorEscPos::Inicializar() const {
    QByteArray b;
    b.append(ESC).append('@');
    return b + Pagina();
}

QByteArray TConversorEscPos::Corte() const {
    QByteArray b;
    b.append(GS).append('V').append('\0');
    return b;
}

QByteArray TConversorEscPos::Texto(const QString &texto) const {
    const TPagina *pagina = AcharPagina(FPagina);
    iconv_t cd = iconv_open(pagina->Iconv, "UTF-8");
    QByteArray saida;
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        for (QChar c : texto)
            saida.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
        return saida;
    }
    const QList<uint> pontos = texto.toUcs4();
    for (uint ponto : pontos) {
        if (ponto < 0x20 || ponto == 0x7f || (ponto >= 0x80 && ponto < 0xa0)) continue; // control characters
        if (ponto < 0x80) {
            saida.append(static_cast<char>(ponto));
            continue;
        }
        QByteArray utf8 = QString::fromUcs4(reinterpret_cast<const char32_t *>(&ponto), 1).toUtf8();
        char *entrada = utf8.data();
        size_t restante = static_cast<size_t>(utf8.size());
        char buffer[8];
        char *destino = buffer;
        size_t livre = sizeof buffer;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &entrada, &restante, &destino, &livre) == static_cast<size_t>(-1) || destino == buffer)
            saida.append('?');
        else
            saida.append(buffer, static_cast<qsizetype>(destino - buffer));
    }
    iconv_close(cd);
    return saida;
}

// What a formatting tag does to the bytes and to the state of the line.
void TConversorEscPos::Marca(int acao, QByteArray &saida, int &coluna, bool &temConteudo) {
    const int largura = FCondensado ? FColunas * 4 / 3 : FColunas;
    switch (acao) {
    case 0:
        saida += Inicializar();
        FNegrito = FCondensado = false;
        break;
    case 1:
        if (coluna > 0) saida.append('\n');
        saida.append(QByteArray(largura, '-'));
        coluna = largura;
        temConteudo = true;
        break;
    case 2:
        saida.append(ESC).append('E').append('\x01'), FNegrito = true;
        break;
    case 3:
        saida.append(ESC).append('E').append('\0'), FNegrito = false;
        break;
    case 4:
        saida.append(ESC).append('M').append('\x01'), FCondensado = true;
        break;
    case 5:
        saida.append(ESC).append('M').append('\0'), FCondensado = false;
        break;
    }
}

QByteArray TConversorEscPos::Linha(const QString &linha) {
    QByteArray saida;
    int coluna = 0;
    bool temConteudo = linha.isEmpty(); // an empty line feeds one line
    auto largura = [this] { return FCondensado ? FColunas * 4 / 3 : FColunas; };
    auto texto = [&](const QString &trecho) {
        const QByteArray bytes = Texto(trecho);
        for (char c : bytes) {
            if (coluna >= largura()) {
                if (c == ' ') continue; // trailing spaces beyond the paper are dropped
                saida.append('\n');
                coluna = 0;
            }
            saida.append(c);
            ++coluna;
            temConteudo = true;
        }
    };
    qsizetype i = 0;
    QString trecho;
    while (i < linha.size()) {
        static const QLatin1String AbreQr("<qrcode>"), FechaQr("</qrcode>");
        if (linha[i] == u'<' && !linha.mid(i, AbreQr.size()).compare(AbreQr, Qt::CaseInsensitive)) {
            // the QR code on a line of its own: everything up to its closing tag is its data
            texto(trecho);
            trecho.clear();
            if (coluna > 0) saida.append('\n');
            coluna = 0;
            const qsizetype inicio = i + AbreQr.size();
            qsizetype fim = linha.indexOf(FechaQr, inicio, Qt::CaseInsensitive);
            if (fim < 0) fim = linha.size();
            saida += QrCode(linha.mid(inicio, fim - inicio));
            temConteudo = false;
            i = fim < linha.size() ? fim + FechaQr.size() : fim;
            continue;
        }
        if (linha[i] == u'<') {
            struct TTag {
                const char *Texto;
                int Acao;
            };
            static const TTag Tags[] = {
                {"</zera>", 0}, {"</linha_simples>", 1}, {"<n>", 2}, {"</n>", 3}, {"<c>", 4}, {"</c>", 5}};
            bool achou = false;
            for (const TTag &t : Tags) {
                const QLatin1String tag(t.Texto);
                if (!linha.mid(i, tag.size()).compare(tag, Qt::CaseInsensitive)) {
                    texto(trecho);
                    trecho.clear();
                    Marca(t.Acao, saida, coluna, temConteudo);
                    i += tag.size();
                    achou = true;
                    break;
                }
            }
            if (achou) continue;
        }
        trecho += linha[i];
        ++i;
    }
    texto(trecho);
    if (temConteudo) saida.append('\n');
    return saida;
}

// GS ( k, function by function: model 2, the module size, error correction level M, the data, then
// print; centred on the paper. The module size is the largest (up to 6 dots) that keeps the symbol
// within two thirds of the paper (12 dots a column), from the smallest version that holds the data.
QByteArray TConversorEscPos::QrCode(const QString &dados) const {
    QByteArray bytes;
    for (const QChar c : dados)
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) bytes.append(static_cast<char>(c.unicode()));
    // bytes a symbol of each version holds at level M (byte mode)
    static const int Capacidade[] = {14,   26,   42,   62,   84,   106,  122,  152,  180,  213,
                                     251,  287,  331,  362,  412,  450,  504,  560,  624,  666,
                                     711,  779,  857,  911,  997,  1059, 1125, 1190, 1264, 1370,
                                     1452, 1538, 1628, 1722, 1809, 1911, 1989, 2099, 2213, 2331};
    int versao = 1;
    while (versao < 40 && Capacidade[versao - 1] < bytes.size())
        ++versao;
    if (bytes.size() > Capacidade[39]) bytes.truncate(Capacidade[39]);
    const int modulos = 17 + 4 * versao;
    const int modulo = std::clamp(FColunas * 12 * 2 / 3 / modulos, 1, 6);
    auto funcao = [](QByteArray corpo) {
        const int n = static_cast<int>(corpo.size()) + 1; // cn, fn and the parameters
        QByteArray b("\x1d(k");
        b.append(static_cast<char>(n & 0xff)).append(static_cast<char>(n >> 8)).append('1');
        return b + corpo;
    };
    QByteArray saida;
    saida.append(ESC).append('a').append('\x01');
    saida += funcao(QByteArray("A2", 2).append('\0'));
    saida += funcao(QByteArray("C").append(static_cast<char>(modulo)));
    saida += funcao(QByteArray("E1"));
    saida += funcao(QByteArray("P0") + bytes);
    saida += funcao(QByteArray("Q0"));
    saida.append('\n').append(ESC).append('a').append('\0');
    return saida;
}

// --- TImpressora ---------------------------------------------------------------------------------

struct TImpressora::TDestino {
    int Fd = -1;
    bool Socket = false;
    QString Nome;
    ~TDestino() {
        if (Fd >= 0) ::close(Fd);
    }

    // Waits until the descriptor can take bytes; false on time-out.
    static bool Esperar(int fd, short evento, int ms) {
        pollfd p{fd, evento, 0};
        for (;;) {
            const int r = ::poll(&p, 1, ms);
            if (r < 0 && errno == EINTR) continue;
            return r > 0;
        }
    }

    void Escrever(const QByteArray &bytes, int timeout) {
        const char *p = bytes.constData();
        qsizetype falta = bytes.size();
        while (falta > 0) {
            const ssize_t n = Socket ? ::send(Fd, p, static_cast<size_t>(falta), MSG_NOSIGNAL)
                                     : ::write(Fd, p, static_cast<size_t>(falta));
            if (n > 0) {
                p += n;
                falta -= n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                throw EImpressora(
                    QStringLiteral("Falha ao enviar à impressora %1: %2").arg(Nome, Erro(errno)));
            if (!Esperar(Fd, POLLOUT, timeout))
                throw EImpressora(
                    QStringLiteral("A impressora %1 não respondeu em %2 ms.").arg(Nome).arg(timeout));
        }
    }
};

namespace {

// "host:port", the port a number: a network printer.
bool EhRede(const QString &porta, QString &host, QString &servico) {
    if (porta.contains(u'/')) return false;
    const qsizetype dois = porta.lastIndexOf(u':');
    if (dois <= 0) return false;
    bool ok = false;
    const int numero = porta.mid(dois + 1).toInt(&ok);
    if (!ok || numero <= 0 || numero > 65535) return false;
    host = porta.left(dois);
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    servico = QString::number(numero);
    return true;
}

int Conectar(const QString &host, const QString &servico, int timeout, const QString &nome) {
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo *lista = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), servico.toUtf8().constData(), &dicas, &lista) != 0 || !lista)
        throw EImpressora(QStringLiteral("Impressora não encontrada: %1.").arg(nome));
    QString ultimo = QStringLiteral("sem endereço");
    for (addrinfo *a = lista; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ::freeaddrinfo(lista);
            return fd;
        }
        if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int r;
            do
                r = ::poll(&p, 1, timeout);
            while (r < 0 && errno == EINTR);
            int erro = 0;
            socklen_t tamanho = sizeof erro;
            if (r > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0 && erro == 0) {
                ::freeaddrinfo(lista);
                return fd;
            }
            ultimo = r == 0 ? QStringLiteral("tempo esgotado") : Erro(erro ? erro : errno);
        } else {
            ultimo = Erro(errno);
        }
        ::close(fd);
    }
    ::freeaddrinfo(lista);
    throw EImpressora(QStringLiteral("Impressora não encontrada: %1 (%2).").arg(nome, ultimo));
}

} // namespace

TImpressora::TImpressora() = default;
TImpressora::~TImpressora() = default;

bool TImpressora::Ativo() const {
    return FDestino != nullptr;
}

void TImpressora::Ativar() {
    if (Ativo()) return;
    auto conversor = std::make_unique<TConversorEscPos>(PaginaCodigo, Colunas);
    auto destino = std::make_unique<TDestino>();
    QString porta = Porta.trimmed();
    if (porta.isEmpty() || porta.compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0)
        porta = QStringLiteral("/dev/usb/lp0");
    destino->Nome = porta;
    QString host, servico;
    if (EhRede(porta, host, servico)) {
        destino->Fd = Conectar(host, servico, TimeOut, porta);
        destino->Socket = true;
    } else {
        const QByteArray caminho = porta.toLocal8Bit();
        // A device is never created: a printer that is not there is an error, not a new file.
        const bool dispositivo = porta.startsWith(QLatin1String("/dev/"));
        const int flags =
            O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (dispositivo ? 0 : O_CREAT | O_APPEND);
        destino->Fd = ::open(caminho.constData(), flags, 0644);
        if (destino->Fd < 0)
            throw EImpressora(QStringLiteral("Impressora não encontrada: %1 (%2).").arg(porta, Erro(errno)));
    }
    FDestino = std::move(destino);
    FConversor = std::move(conversor);
    FPendente = FConversor->Inicializar();
    FLinhasPendentes = 0;
}

void TImpressora::Enviar() {
    if (!FDestino || FPendente.isEmpty()) return;
    const QByteArray bytes = std::move(FPendente);
    FPendente.clear();
    FLinhasPendentes = 0;
    FDestino->Escrever(bytes, TimeOut);
}

void TImpressora::ImprimirLinha(const QString &linha) {
    if (!Ativo()) throw EImpressora(QStringLiteral("A impressora não está ativa."));
    FPendente += FConversor->Linha(linha);
    if (++FLinhasPendentes >= LinhasBuffer) Enviar();
}

void TImpressora::Imprimir(const QStringList &linhas) {
    for (const QString &l : linhas)
        ImprimirLinha(l);
}

void TImpressora::CortarPapel() {
    if (!Ativo()) throw EImpressora(QStringLiteral("A impressora não está ativa."));
    for (int i = 0; i < LinhasEntreCupons; ++i)
        FPendente.append('\n');
    FPendente += FConversor->Corte();
    if (LinhasBuffer <= 0) Enviar();
}

void TImpressora::Desativar() {
    if (!Ativo()) return;
    try {
        Enviar();
    } catch (...) {
        FDestino.reset();
        FConversor.reset();
        throw;
    }
    FDestino.reset();
    FConversor.reset();
}

// --- TextoImpressao ------------------------------------------------------------------------------

QString TextoImpressao::Centralizar(const QString &texto, int largura) {
    if (texto.size() >= largura) return texto.left(largura);
    const auto antes = (largura - texto.size()) / 2;
    return (QString(antes, u' ') + texto).leftJustified(largura, u' ');
}

QString TextoImpressao::Esquerda(const QString &texto, int n) {
    if (texto.size() >= n) return texto.left(n);
    return texto.leftJustified(n, u' ');
}
