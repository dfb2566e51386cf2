#include "UMemTable.h"

#include "UDataHora.h"
#include "UFormatacao.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>

namespace {
const QVariant Nulo;

qint64 ArredondarInteiro(double v) {
    if (!std::isfinite(v) || v >= 9.2e18 || v <= -9.2e18)
        throw EConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(Formatacao::FloatToStr(v)));
    return static_cast<qint64>(std::nearbyint(v));
}

double TextoParaReal(const QString &texto) {
    double v = 0;
    if (texto.trimmed().isEmpty()) return 0;
    if (!Formatacao::StrToFloat(texto, v))
        throw EConversao(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
    return v;
}
} // namespace

// --- TCampo --------------------------------------------------------------------------------------

const QVariant &TCampo::Valor() const {
    if (FLinha < 0 || FLinha >= FTabela->RecordCount()) return Nulo;
    return FTabela->Celula(FLinha, FColuna);
}

const QString &TCampo::Nome() const {
    return FTabela->Colunas()[FColuna].Nome;
}
TTipoCampo TCampo::Tipo() const {
    return FTabela->Colunas()[FColuna].Tipo;
}
bool TCampo::IsNull() const {
    return !Valor().isValid();
}
QVariant TCampo::AsVariant() const {
    const QVariant &v = Valor();
    if (v.isValid() && Tipo() == TTipoCampo::Moeda) return TMoeda::FromRaw(v.toLongLong()).ToDouble();
    return v;
}

qint64 TCampo::AsInteger() const {
    const QVariant &v = Valor();
    if (!v.isValid()) return 0;
    switch (Tipo()) {
    case TTipoCampo::Inteiro:
        return v.toLongLong();
    case TTipoCampo::Real:
    case TTipoCampo::DataHora:
        return ArredondarInteiro(v.toDouble());
    case TTipoCampo::Moeda:
        return ArredondarInteiro(TMoeda::FromRaw(v.toLongLong()).ToDouble());
    case TTipoCampo::Texto:
    case TTipoCampo::Bytes: {
        const QString t = v.toString().trimmed();
        if (t.isEmpty()) return 0;
        bool ok = false;
        const qint64 n = t.toLongLong(&ok);
        if (!ok) throw EConversao(QStringLiteral("'%1' não é um valor inteiro válido").arg(t));
        return n;
    }
    }
    return 0;
}

QString TCampo::AsString() const {
    const QVariant &v = Valor();
    if (!v.isValid()) return QString();
    switch (Tipo()) {
    case TTipoCampo::Texto:
        return v.toString();
    case TTipoCampo::Inteiro:
        return QString::number(v.toLongLong());
    case TTipoCampo::Real:
        return Formatacao::FloatToStr(v.toDouble());
    case TTipoCampo::Moeda:
        return Formatacao::FloatToStr(TMoeda::FromRaw(v.toLongLong()).ToDouble());
    case TTipoCampo::DataHora:
        return DataHora::ToText(v.toDouble());
    case TTipoCampo::Bytes:
        return QString::fromUtf8(v.toByteArray());
    }
    return QString();
}

double TCampo::AsFloat() const {
    const QVariant &v = Valor();
    if (!v.isValid()) return 0;
    switch (Tipo()) {
    case TTipoCampo::Inteiro:
        return static_cast<double>(v.toLongLong());
    case TTipoCampo::Real:
    case TTipoCampo::DataHora:
        return v.toDouble();
    case TTipoCampo::Moeda:
        return TMoeda::FromRaw(v.toLongLong()).ToDouble();
    case TTipoCampo::Texto:
    case TTipoCampo::Bytes:
        return TextoParaReal(v.toString());
    }
    return 0;
}

TMoeda TCampo::AsCurrency() const {
    const QVariant &v = Valor();
    if (!v.isValid()) return TMoeda();
    if (Tipo() == TTipoCampo::Moeda) return TMoeda::FromRaw(v.toLongLong());
    if (Tipo() == TTipoCampo::Inteiro) {
        qint64 decimilesimos = 0;
        // Beyond the money range it gives the largest or smallest amount, as from a floating-point value.
        if (__builtin_mul_overflow(v.toLongLong(), qint64(10000), &decimilesimos))
            return TMoeda::FromDouble(static_cast<double>(v.toLongLong()));
        return TMoeda::FromRaw(decimilesimos);
    }
    return TMoeda::FromDouble(AsFloat());
}

double TCampo::AsDateTime() const {
    const QVariant &v = Valor();
    if (!v.isValid()) return 0;
    if (Tipo() == TTipoCampo::Texto || Tipo() == TTipoCampo::Bytes) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty()) return 0;
        double dias = 0;
        if (!DataHora::FromText(t, dias))
            throw EConversao(QStringLiteral("'%1' não é uma data válida").arg(t));
        return dias;
    }
    return AsFloat();
}

bool TCampo::AsBoolean() const {
    const QVariant &v = Valor();
    if (!v.isValid()) return false;
    switch (Tipo()) {
    case TTipoCampo::Inteiro:
        return v.toLongLong() != 0;
    case TTipoCampo::Moeda:
        return v.toLongLong() != 0;
    case TTipoCampo::Real:
    case TTipoCampo::DataHora:
        return v.toDouble() != 0;
    case TTipoCampo::Texto:
    case TTipoCampo::Bytes: {
        const QString t = v.toString().trimmed().toLower();
        if (t == u"true" || t == u"t" || t == u"s" || t == u"sim" || t == u"verdadeiro") return true;
        if (t.isEmpty() || t == u"false" || t == u"f" || t == u"n" || t == u"não" || t == u"nao" ||
            t == u"falso")
            return false;
        double n = 0;
        if (Formatacao::StrToFloat(t, n)) return n != 0;
        throw EConversao(QStringLiteral("'%1' não é um valor lógico válido").arg(v.toString()));
    }
    }
    return false;
}

// --- TMemTable -----------------------------------------------------------------------------------

TMemTable::TMemTable(const QString &nome, QObject *pai) : QObject(pai), FNome(nome) {
    setObjectName(nome);
}

void TMemTable::Carregar(std::vector<TColuna> colunas, std::vector<QVariant> celulas) {
    FFonte.reset();
    FHaMais = false;
    FDesdeInicio = true;
    Substituir(std::move(colunas), std::move(celulas));
}

void TMemTable::AparaVazios(size_t desde, size_t ate) {
    const size_t n = FColunas.size();
    if (!TrimEmptyString || n == 0) return;
    for (size_t i = desde; i < ate; ++i) {
        QVariant &c = FCelulas[i];
        if (FColunas[i % n].Tipo == TTipoCampo::Texto && c.isValid() && c.toString().isEmpty())
            c = QVariant();
    }
}

void TMemTable::Substituir(std::vector<TColuna> colunas, std::vector<QVariant> celulas) {
    const size_t n = colunas.size();
    if (n == 0 ? !celulas.empty() : celulas.size() % n != 0)
        throw std::invalid_argument("TMemTable::Carregar: células não formam linhas inteiras");
    FColunas = std::move(colunas);
    FCelulas = std::move(celulas);
    AparaVazios(0, FCelulas.size());
    FIndice.clear();
    for (int i = static_cast<int>(n) - 1; i >= 0; --i)
        FIndice.insert(FColunas[i].Nome.toLower(), i);
    FLinhas = n == 0 ? 0 : static_cast<int>(FCelulas.size() / n);
    FAtiva = true;
    FAtual = FLinhas > 0 ? 0 : -1;
    FBof = true;
    FEof = FLinhas == 0;
    emit Recarregada();
    emit LinhaAtualMudou(FAtual);
}

void TMemTable::CarregarParcial(TMemTable &primeira, std::unique_ptr<TFonteLinhas> fonte) {
    const bool haMais = fonte && primeira.RecordCount() >= fonte->TamanhoPagina();
    FFonte = haMais ? std::move(fonte) : nullptr;
    FHaMais = haMais;
    FDesdeInicio = true;
    FCampoJanela.clear();
    FTextoJanela = QStringLiteral("");
    std::vector<TColuna> colunas = std::move(primeira.FColunas);
    std::vector<QVariant> celulas = std::move(primeira.FCelulas);
    primeira.Close();
    Substituir(std::move(colunas), std::move(celulas));
}

void TMemTable::TrocarJanela(TMemTable &pagina, bool desdeInicio, const QString &campo,
                             const QString &texto) {
    FHaMais = pagina.RecordCount() >= FFonte->TamanhoPagina();
    FDesdeInicio = desdeInicio;
    FCampoJanela = campo;
    FTextoJanela = texto;
    // the page comes in the table's own columns; the structure is kept as the first page set it
    std::vector<QVariant> celulas = std::move(pagina.FCelulas);
    pagina.Close();
    Substituir(FColunas, std::move(celulas));
}

bool TMemTable::CarregarMais() {
    if (!HaMais()) return false;
    TMemTable pagina;
    if (!FFonte->Seguintes(*this, FLinhas - 1, pagina)) return false;
    FHaMais = pagina.RecordCount() >= FFonte->TamanhoPagina();
    if (pagina.IsEmpty() || pagina.FieldCount() != FieldCount()) return false;
    const int antes = FLinhas;
    emit AntesDeAcrescentar(antes, antes + pagina.RecordCount() - 1);
    const size_t desde = FCelulas.size();
    FCelulas.insert(FCelulas.end(), std::make_move_iterator(pagina.FCelulas.begin()),
                    std::make_move_iterator(pagina.FCelulas.end()));
    AparaVazios(desde, FCelulas.size());
    FLinhas += pagina.RecordCount();
    if (FAtual >= 0) FEof = false;
    emit LinhasAcrescentadas();
    return true;
}

bool TMemTable::CarregarAnteriores() {
    if (!HaAnteriores() || FLinhas == 0) return false;
    TMemTable pagina;
    if (!FFonte->Anteriores(*this, 0, pagina)) return false;
    if (!pagina.IsEmpty() && pagina.FieldCount() != FieldCount()) return false;
    // a short page reaches the list's first row
    if (pagina.RecordCount() < FFonte->TamanhoPagina()) FDesdeInicio = true;
    if (pagina.IsEmpty()) return false;
    const int quantas = pagina.RecordCount();
    emit AntesDeAntepor(quantas);
    const size_t celulas = pagina.FCelulas.size();
    FCelulas.insert(FCelulas.begin(), std::make_move_iterator(pagina.FCelulas.begin()),
                    std::make_move_iterator(pagina.FCelulas.end()));
    AparaVazios(0, celulas);
    FLinhas += quantas;
    // the same record, further down the window
    if (FAtual >= 0) {
        FAtual += quantas;
        FBof = false;
    }
    emit LinhasAntepostas();
    return true;
}

bool TMemTable::CarregarTudo() {
    if (!FFonte) return true;
    if (!FDesdeInicio) {
        TMemTable pagina;
        if (!FFonte->Inicio(pagina)) return false;
        TrocarJanela(pagina, true, QString(), QStringLiteral(""));
    }
    while (HaMais())
        if (!CarregarMais()) return false;
    FFonte.reset();
    return true;
}

void TMemTable::CarregarDe(TMemTable &origem) {
    if (&origem == this) return;
    std::vector<TColuna> colunas = std::move(origem.FColunas);
    std::vector<QVariant> celulas = std::move(origem.FCelulas);
    origem.Close();
    Carregar(std::move(colunas), std::move(celulas));
}

void TMemTable::CarregarLinhaDe(const TMemTable &origem, int linha) {
    std::vector<QVariant> celulas;
    if (linha >= 0 && linha < origem.FLinhas) {
        const size_t n = origem.FColunas.size();
        const auto inicio =
            origem.FCelulas.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(linha) * n);
        celulas.assign(inicio, inicio + static_cast<std::ptrdiff_t>(n));
    }
    Carregar(origem.FColunas, std::move(celulas));
}

void TMemTable::Close() {
    FFonte.reset();
    FHaMais = false;
    FDesdeInicio = true;
    FColunas.clear();
    FCelulas.clear();
    FIndice.clear();
    FLinhas = 0;
    FAtiva = false;
    FAtual = -1;
    FBof = FEof = true;
    emit Recarregada();
    emit LinhaAtualMudou(FAtual);
}

void TMemTable::MudarLinha(int linha) {
    if (linha == FAtual) return;
    FAtual = linha;
    emit LinhaAtualMudou(FAtual);
}

void TMemTable::First() {
    if (FFonte && !FDesdeInicio) {
        TMemTable pagina;
        if (FFonte->Inicio(pagina)) TrocarJanela(pagina, true, QString(), QStringLiteral(""));
    }
    FBof = true;
    FEof = FLinhas == 0;
    MudarLinha(FLinhas > 0 ? 0 : -1);
}

void TMemTable::Last() {
    if (HaMais()) {
        TMemTable pagina;
        if (FFonte->Final(pagina) && !pagina.IsEmpty()) {
            TrocarJanela(pagina, false, QString(), QString());
            FHaMais = false;
        }
    }
    FEof = true;
    FBof = FLinhas == 0;
    MudarLinha(FLinhas - 1);
}

void TMemTable::Next() {
    if (FAtual + 1 >= FLinhas && FAtual >= 0) CarregarMais();
    if (FAtual + 1 < FLinhas) {
        FBof = false;
        FEof = false;
        MudarLinha(FAtual + 1);
    } else {
        FEof = true;
    }
}

void TMemTable::Prior() {
    if (FAtual == 0) CarregarAnteriores();
    if (FAtual > 0) {
        FEof = false;
        FBof = false;
        MudarLinha(FAtual - 1);
    } else {
        FBof = true;
    }
}

void TMemTable::SetRecNo(int linha) {
    if (linha < 0 || linha >= FLinhas) return;
    FBof = FEof = false;
    MudarLinha(linha);
}

int TMemTable::IndiceCampo(const QString &nome) const {
    return FIndice.value(nome.toLower(), -1);
}

TCampo TMemTable::FieldByName(const QString &nome) const {
    return Campo(FAtual, nome);
}

TCampo TMemTable::Campo(int linha, const QString &nome) const {
    const int coluna = IndiceCampo(nome);
    if (coluna < 0)
        throw EConversao(QStringLiteral("%1: campo '%2' não encontrado")
                             .arg(FNome.isEmpty() ? QStringLiteral("Tabela") : FNome, nome));
    return TCampo(this, coluna, linha);
}

const QVariant &TMemTable::Celula(int linha, int coluna) const {
    if (linha < 0 || linha >= FLinhas || coluna < 0 || coluna >= FieldCount()) return Nulo;
    return FCelulas[static_cast<size_t>(linha) * FColunas.size() + static_cast<size_t>(coluna)];
}

bool TMemTable::AcharPrefixo(int coluna, const QString &texto) {
    for (int linha = 0; linha < FLinhas; ++linha) {
        if (TCampo(this, coluna, linha).AsString().startsWith(texto, Qt::CaseInsensitive)) {
            FBof = FEof = false;
            MudarLinha(linha);
            return true;
        }
    }
    return false;
}

// The window holds the first row that begins with `texto`, if the list has one: it starts at the
// list's start, or at the first row of a search for the beginning of this text.
bool TMemTable::Cobre(const QString &campo, const QString &texto) const {
    if (FDesdeInicio) return true;
    return !FTextoJanela.isNull() && campo.compare(FCampoJanela, Qt::CaseInsensitive) == 0 &&
           texto.startsWith(FTextoJanela, Qt::CaseInsensitive);
}

bool TMemTable::Locate(const QString &campo, const QString &texto) {
    const int coluna = IndiceCampo(campo);
    if (coluna < 0) return false;
    if (!FFonte || Cobre(campo, texto)) {
        if (AcharPrefixo(coluna, texto)) return true;
        if (!HaMais()) return false;
    }
    TMemTable pagina;
    if (!FFonte->DesdePrefixo(campo, texto, pagina) || pagina.IsEmpty()) return false;
    TrocarJanela(pagina, texto.isEmpty(), campo, texto);
    // should the source have matched more widely, the first row that begins with the text as typed
    AcharPrefixo(coluna, texto);
    return true;
}

namespace {
bool Numerica(TTipoCampo tipo) {
    return tipo != TTipoCampo::Texto && tipo != TTipoCampo::Bytes;
}
} // namespace

bool TMemTable::Localizar(const QString &campo, const QVariant &valor) {
    const int coluna = IndiceCampo(campo);
    if (coluna < 0 || !valor.isValid()) return false;
    const bool numerica = Numerica(FColunas[static_cast<size_t>(coluna)].Tipo);
    for (int linha = 0; linha < FLinhas; ++linha) {
        const TCampo c(this, coluna, linha);
        if (c.IsNull()) continue;
        const bool igual =
            numerica ? c.AsVariant().toDouble() == valor.toDouble() : c.AsString() == valor.toString();
        if (igual) {
            FBof = FEof = false;
            MudarLinha(linha);
            return true;
        }
    }
    if (!FFonte) return false;
    TMemTable pagina;
    if (!FFonte->DesdeValor(campo, valor, pagina) || pagina.IsEmpty()) return false;
    TrocarJanela(pagina, false, QString(), QString());
    return true;
}

void TMemTable::Ordenar(const QString &campo, bool crescente) {
    const int coluna = IndiceCampo(campo);
    if (coluna < 0) return;
    // a sort is of the whole list
    if (FFonte && !CarregarTudo()) return;
    if (FLinhas < 2) return;
    const size_t n = FColunas.size();
    const bool numerica = Numerica(FColunas[static_cast<size_t>(coluna)].Tipo);
    QCollator collator{QLocale(QLocale::Portuguese, QLocale::Brazil)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    auto celula = [&](int linha) -> const QVariant & {
        return FCelulas[static_cast<size_t>(linha) * n + static_cast<size_t>(coluna)];
    };
    auto menor = [&](int a, int b) {
        const QVariant &x = celula(a), &y = celula(b);
        if (!x.isValid() || !y.isValid()) return !x.isValid() && y.isValid();
        if (numerica)
            return TCampo(this, coluna, a).AsVariant().toDouble() <
                   TCampo(this, coluna, b).AsVariant().toDouble();
        return collator.compare(x.toString(), y.toString()) < 0;
    };
    std::vector<int> ordem(static_cast<size_t>(FLinhas));
    std::iota(ordem.begin(), ordem.end(), 0);
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](int a, int b) { return crescente ? menor(a, b) : menor(b, a); });
    std::vector<QVariant> celulas;
    celulas.reserve(FCelulas.size());
    int atual = -1;
    for (size_t i = 0; i < ordem.size(); ++i) {
        const auto inicio = FCelulas.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(ordem[i]) * n);
        std::move(inicio, inicio + static_cast<std::ptrdiff_t>(n), std::back_inserter(celulas));
        if (ordem[i] == FAtual) atual = static_cast<int>(i);
    }
    FCelulas = std::move(celulas);
    FAtual = atual;
    emit Reordenada();
    emit LinhaAtualMudou(FAtual);
}
