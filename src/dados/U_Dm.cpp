/*
 * Builds the connection parameters from the installation settings, opens the program's connection
 * and answers questions about the session. TDM configures and connects in its constructor, so an
 * existing TDM has connected at least once. TSessao keeps its own copy of the login row, and its
 * getters read that copy.
 */
#include "U_Dm.h"

TDM *DM = nullptr;
QString usuariologado;

// Fields not assigned here, such as Porta, Usuario and Banco, keep the defaults of
// TParametrosConexao.
TParametrosConexao TDM::ParametrosDe(const TConfiguracao &configuracao) {
    TParametrosConexao p;
    p.Servidor = configuracao.Servidor;
    p.Socket = configuracao.Socket;
    p.Tls = configuracao.Tls;
    p.TlsCa = configuracao.TlsCa;
    p.TlsVerificar = configuracao.TlsVerificar;
    // A hung server frees the till within seconds; reports that read much ask for longer
    // (TLeituraLonga).
    p.TimeoutLeitura = TDM::TempoLeituraCaixa;
    p.TimeoutEscrita = TDM::TempoLeituraCaixa;
    // The password stays enciphered here; it is deciphered only while connecting.
    p.Senha = [cifrada = configuracao.SenhaCifrada, chave = configuracao.ArquivoDaChave] {
        // Works from captured copies, because the function is called again at each reconnection,
        // when the configuration passed in may no longer exist.
        TConfiguracao c;
        c.SenhaCifrada = cifrada;
        c.ArquivoDaChave = chave;
        return c.Senha();
    };
    return p;
}

TDM::TDM(const TConfiguracao &configuracao) : TDM(configuracao, ParametrosDe(configuracao)) {}

TDM::TDM(const TConfiguracao &configuracao, TParametrosConexao parametros) : Configuracao(configuracao) {
    CdsConsultaEmbPdv.TrimEmptyString = true; // the only table that keeps empty texts as nulls
    Conn.Configurar(std::move(parametros));
    // If this throws, construction fails and the destructor does not run.
    Conn.Conectar();
}

TDM::~TDM() {
    usuariologado.clear();
}

int TDM::CodEmpresa() const {
    return static_cast<int>(CdsEmpresa.FieldByName(QStringLiteral("CodigoEmpresa")).AsInteger());
}

QString TDM::CodCnpj() const {
    return CdsEmpresa.FieldByName(QStringLiteral("Cnpj")).AsString();
}

void TSessao::Iniciar(const TMemTable &login) {
    // Copies the current row, so refilling the login table later does not change the session.
    Usuario.CarregarLinhaDe(login, login.RecNo());
}

void TSessao::Encerrar() {
    Usuario.Close();
}

namespace {
// True only with a current row that has the column. Without it the getters fall back to 0, an
// empty text or false, so before a login, or after Encerrar, Gerente denies manager rights instead
// of raising an error.
bool Tem(const TMemTable &t, const char *coluna) {
    return t.RecNo() >= 0 && t.TemCampo(QLatin1String(coluna));
}
} // namespace

int TSessao::Codigo() const {
    return Tem(Usuario, "Codigo")
               ? static_cast<int>(Usuario.FieldByName(QStringLiteral("Codigo")).AsInteger())
               : 0;
}

QString TSessao::Nome() const {
    return Tem(Usuario, "Nome") ? Usuario.FieldByName(QStringLiteral("Nome")).AsString() : QString();
}

bool TSessao::Gerente() const {
    return Tem(Usuario, "Gerente") && Usuario.FieldByName(QStringLiteral("Gerente")).AsBoolean();
}

int TSessao::Caixa() const {
    return Tem(Usuario, "Caixa") ? static_cast<int>(Usuario.FieldByName(QStringLiteral("Caixa")).AsInteger())
                                 : 0;
}

QString TSessao::NomeCaixa() const {
    return Tem(Usuario, "NomeCaixa") ? Usuario.FieldByName(QStringLiteral("NomeCaixa")).AsString()
                                     : QString();
}
