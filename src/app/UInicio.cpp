#include "UInicio.h"

#include "UAguardaServidor.h"
#include "UErrosConexao.h"
#include "UEstilo.h"
#include "UIdioma.h"
#include "UImpressora.h"
#include "UMensagem.h"
#include "URegistro.h"
#include "U_Dm.h"
#include "U_NfceModel.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <cstdio>
#include <grp.h>
#include <iostream>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <unistd.h>

bool Iniciar(QApplication &app, const std::function<TConfiguracao()> &lerConfiguracao,
             const std::function<TParametrosConexao(const TConfiguracao &)> &parametrosDe,
             int segundosEntreTentativas) {
    // Whatever the machine's language; without Qt's translations the program still starts.
    Idioma::AplicarPortugues(app);
    AplicarEstiloTabletLight(app);
    QApplication::setApplicationName(QStringLiteral("Vareko"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vareko"));
    try {
        const TConfiguracao configuracao = lerConfiguracao();
        const TParametrosConexao parametros =
            parametrosDe ? parametrosDe(configuracao) : TDM::ParametrosDe(configuracao);
        for (;;) {
            try {
                DM = new TDM(configuracao, parametros);
                return true;
            } catch (const EBancoDados &e) {
                delete DM;
                DM = nullptr;
                if (!ErrosConexao::ServidorIndisponivel(e.Codigo, e.Mensagem())) throw;
                // Down or not answering: it may be starting with the store's machines. Wait for it in
                // a separate connection, so that the window keeps answering meanwhile.
                TFrmAguardaServidor espera(
                    e.Mensagem(),
                    [parametros] {
                        try {
                            TConexao c;
                            c.Configurar(parametros);
                            c.Conectar();
                            return TTentativaConexao{};
                        } catch (const EBancoDados &f) {
                            return TTentativaConexao{f.Codigo ? f.Codigo : 1u, f.Mensagem()};
                        } catch (const std::exception &f) {
                            return TTentativaConexao{1u, QString::fromUtf8(f.what())};
                        }
                    },
                    segundosEntreTentativas);
                if (espera.exec() != QDialog::Accepted) return false;
            }
        }
    } catch (const std::exception &e) {
        delete DM;
        DM = nullptr;
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()));
        return false;
    }
}

void Finalizar() {
    delete DM;
    DM = nullptr;
}

namespace {

void Ajuda() {
    std::cout
        << "uso: vareko                      abre o programa\n"
           "     vareko --gravar-senha [--sistema]   lê a senha do banco na entrada padrão e a grava "
           "cifrada\n"
           "     vareko --configurar [--sistema] CHAVE=VALOR ...  confere e grava configurações da "
           "instalação\n"
           "     vareko --gravar-segredo-fiscal [--sistema] Fiscal/SenhaCertificado|Fiscal/Csc  lê o "
           "segredo na entrada padrão e o grava cifrado\n"
           "     vareko --testar-impressora [DESTINO]  imprime um cupom de teste na impressora configurada\n"
           "     vareko --verificar           confere a instalação: a ligação com o banco e a empresa\n"
           "     vareko --nfce-xml VENDA      escreve na saída o XML assinado da NFC-e da venda\n"
           "--sistema grava as configurações desta máquina, para todos os usuários (como administrador,\n"
           "com sudo; os operadores precisam estar no grupo "
        << TConfiguracao::GrupoSistema().toStdString()
        << "); as do usuário valem sobre elas, configuração por configuração.\n"
           "configurações: "
        << TConfiguracao::ChavesConhecidas().join(QStringLiteral(", ")).toStdString()
        << "\nvalores sim/não: " << TConfiguracao::ValoresSimNao().toStdString()
        << "\narquivo do usuário: " << TConfiguracao::Arquivo().toStdString()
        << "\narquivo desta máquina: " << TConfiguracao::ArquivoSistema().toStdString() << "\n";
}

std::string LerSenha(const char *pergunta = "Senha do banco de dados: ") {
    const bool terminal = isatty(STDIN_FILENO);
    termios antigo{};
    if (terminal) {
        std::cerr << pergunta << std::flush;
        tcgetattr(STDIN_FILENO, &antigo);
        termios sem = antigo;
        sem.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &sem);
    }
    std::string senha;
    const bool lida = static_cast<bool>(std::getline(std::cin, senha));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &antigo);
        std::cerr << "\n";
    }
    // Nothing at all on the input (closed, or end of input at the prompt) is no password: the one
    // already saved must not be replaced by an empty one. An empty line is an empty password.
    if (!lida) throw std::runtime_error("Nada foi lido da entrada padrão; nada foi gravado.");
    if (!senha.empty() && senha.back() == '\r') senha.pop_back();
    return senha;
}

// A short receipt that shows whether the printer takes the bytes and prints the accents of its code page.
int TestarImpressora(int argc, char **argv) {
    TImpressora impressora;
    for (const QString &arquivo : TConfiguracao::ArquivosEmUso()) { // the user's last: it wins
        QSettings s(arquivo, QSettings::IniFormat);
        impressora.Porta =
            s.value(QStringLiteral("Impressora/Dispositivo"), impressora.Porta).toString().trimmed();
        impressora.PaginaCodigo =
            s.value(QStringLiteral("Impressora/PaginaCodigo"), impressora.PaginaCodigo).toString().trimmed();
    }
    if (argc > 2) impressora.Porta = QString::fromLocal8Bit(argv[2]);
    impressora.LinhasBuffer = 2000;
    std::cout << "Impressora: " << impressora.Porta.toStdString() << " (página de código "
              << impressora.PaginaCodigo.toStdString() << ")\n";
    try {
        impressora.Ativar();
        impressora.Imprimir(
            {QStringLiteral("</zera>"),
             TextoImpressao::Centralizar(QStringLiteral("VAREKO - TESTE DE IMPRESSORA")),
             QStringLiteral("</linha_simples>"), QStringLiteral("Acentos: ação, café, pão, maçã, avô, útil"),
             QStringLiteral("Maiúsculas: AÇÃO CAFÉ PÃO MAÇÃ AVÔ ÚTIL"),
             QStringLiteral("Página de código: ") + impressora.PaginaCodigo,
             QStringLiteral("<n>Texto em negrito</n>"),
             QStringLiteral("<c>Texto condensado: 64 colunas cabem numa linha desta fonte.</c>"),
             QStringLiteral("</linha_simples>"),
             TextoImpressao::Centralizar(QStringLiteral("Obrigado volte sempre")), QString(), QString(),
             QString(), QString(), QString()});
        impressora.CortarPapel();
        impressora.Desativar();
    } catch (const std::exception &e) {
        std::cerr << "A impressora não aceitou o cupom de teste: " << e.what() << "\n";
        return 1;
    }
    std::cout << "Cupom de teste aceito pela impressora.\n";
    return 0;
}

} // namespace

namespace {

// "--sistema" among the arguments from `primeiro` on: the machine's settings file instead of the user's.
bool TirarSistema(int argc, char **argv, int primeiro, QStringList &resto) {
    bool sistema = false;
    for (int i = primeiro; i < argc; ++i) {
        if (std::string(argv[i]) == "--sistema")
            sistema = true;
        else
            resto << QString::fromLocal8Bit(argv[i]);
    }
    return sistema;
}

void AvisarGrupo(bool sistema) {
    if (!sistema) return;
    const QByteArray grupo = TConfiguracao::GrupoSistema().toLatin1();
    if (!::getgrnam(grupo.constData()))
        std::cerr << "aviso: o grupo " << grupo.constData()
                  << " não existe nesta máquina (ele vem com o pacote); os operadores não poderão ler "
                  << TConfiguracao::ArquivoSistema().toStdString() << "\n";
}

int GravarSenha(int argc, char **argv) {
    QStringList resto;
    const bool sistema = TirarSistema(argc, argv, 2, resto);
    if (!resto.isEmpty()) {
        std::cerr << "--gravar-senha não recebe argumentos além de --sistema: " << resto.first().toStdString()
                  << "\n";
        return 2;
    }
    const QString arquivo = sistema ? TConfiguracao::ArquivoSistema() : TConfiguracao::Arquivo();
    std::string senha = LerSenha();
    TConfiguracao::GravarSenha(arquivo, QString::fromStdString(senha));
    std::fill(senha.begin(), senha.end(), '\0');
    std::cout << "Senha gravada (cifrada) em " << arquivo.toStdString() << "\n";
    AvisarGrupo(sistema);
    return 0;
}

// The certificate's password or the CSC token of this till, read from the standard input and
// enciphered as the settings screen does, for an installation made by a script.
int GravarSegredoFiscal(int argc, char **argv) {
    QStringList resto;
    const bool sistema = TirarSistema(argc, argv, 2, resto);
    if (resto.size() != 1 ||
        (resto.first() != u"Fiscal/SenhaCertificado" && resto.first() != u"Fiscal/Csc")) {
        std::cerr << "use vareko --gravar-segredo-fiscal [--sistema] Fiscal/SenhaCertificado ou Fiscal/Csc\n";
        return 2;
    }
    const QString arquivo = sistema ? TConfiguracao::ArquivoSistema() : TConfiguracao::Arquivo();
    std::string valor =
        LerSenha(resto.first() == u"Fiscal/Csc" ? "Token do CSC: " : "Senha do certificado: ");
    TConfiguracao::GravarSegredoFiscal(arquivo, resto.first(), QString::fromStdString(valor));
    std::fill(valor.begin(), valor.end(), '\0');
    std::cout << resto.first().toStdString() << " gravado (cifrado) em " << arquivo.toStdString() << "\n";
    AvisarGrupo(sistema);
    return 0;
}

int Configurar(int argc, char **argv) {
    QStringList resto;
    const bool sistema = TirarSistema(argc, argv, 2, resto);
    const QString arquivo = sistema ? TConfiguracao::ArquivoSistema() : TConfiguracao::Arquivo();
    if (resto.isEmpty()) {
        std::cerr << "nada a gravar: use vareko --configurar [--sistema] CHAVE=VALOR ...\n";
        return 2;
    }
    QList<QPair<QString, QString>> pares;
    for (const QString &par : resto) {
        const qsizetype igual = par.indexOf(u'=');
        if (igual <= 0) {
            std::cerr << "esperado CHAVE=VALOR: " << par.toStdString() << "\nNada foi gravado.\n";
            return 2;
        }
        pares.append({par.left(igual), par.mid(igual + 1)});
    }
    try {
        TConfiguracao::GravarValidadas(arquivo, pares);
    } catch (const EConfiguracao &e) {
        const std::string recusas = e.what();
        std::cerr << "Valores recusados:\n"
                  << recusas << "\nNada foi gravado em " << arquivo.toStdString() << ".\n";
        if (recusas.find("configuração desconhecida") != std::string::npos)
            std::cerr << "Configurações: "
                      << TConfiguracao::ChavesConhecidas().join(QStringLiteral(", ")).toStdString() << "\n";
        return 2;
    }
    std::cout << "Gravado em " << arquivo.toStdString() << ":\n";
    for (const auto &[chave, valor] : pares) {
        QString v = valor;
        TConfiguracao::Validar(chave, v);
        // the hash prefix is a secret of the installation: not echoed to the terminal
        if (chave == u"Seguranca/PrefixoSenha") v = QStringLiteral("(%1 caracteres)").arg(v.size());
        std::cout << "  " << chave.toStdString() << "=" << v.toStdString() << "\n";
    }
    AvisarGrupo(sistema);
    return 0;
}

// What the start does before any window: the settings, the connection as the program's user, what the
// link is and the installation's company. Where the program logs what went wrong, first.
int Verificar() {
    std::cout << "Registro do programa: " << Registro::Caminho().toStdString() << std::endl;
    const QStringList arquivos = TConfiguracao::ArquivosEmUso();
    if (!arquivos.isEmpty())
        std::cout << "Configurações: " << arquivos.join(QStringLiteral(", ")).toStdString() << std::endl;
    const TConfiguracao configuracao = TConfiguracao::Carregar();
    TConexao conexao;
    const TParametrosConexao parametros = TDM::ParametrosDe(configuracao);
    conexao.Configurar(parametros);
    const TConexao::TLigacao ligacao = conexao.Ligacao();
    const ErrosConexao::TDescricaoLigacao descricao = ErrosConexao::DescreverLigacao(ligacao, parametros);
    std::cout << "Servidor: " << conexao.Destino().toStdString() << " (versão "
              << ligacao.VersaoServidor.toStdString() << ")\n"
              << "Ligação: " << descricao.Texto.toStdString() << "\n";
    if (descricao.Aviso) std::cerr << "aviso: ligação com o banco " << descricao.Texto.toStdString() << "\n";
    TMemTable empresa;
    Gateway::AbrirEm(
        conexao, empresa, QStringLiteral("call SP_ConsultaEmpresa(:CodigoEmpresa,:Cnpj,:Estatus) "),
        [&](TQuery &q) {
            q.ParamByName(QStringLiteral("CodigoEmpresa")).SetAsInteger(configuracao.CodigoEmpresa.toInt());
            q.ParamByName(QStringLiteral("Cnpj")).SetAsString(configuracao.Cnpj);
            q.ParamByName(QStringLiteral("Estatus")).SetAsString(QStringLiteral("ATIVO"));
        });
    if (empresa.IsEmpty()) {
        std::cerr << "A empresa " << configuracao.CodigoEmpresa.toStdString() << " / "
                  << configuracao.Cnpj.toStdString() << " não está ativa no banco de dados.\n";
        return 1;
    }
    const std::string razao = empresa.FieldByName(QStringLiteral("RazaoSocial")).AsString().toStdString();
    std::cout << "Empresa: " << configuracao.CodigoEmpresa.toStdString() << " - " << razao << " ("
              << configuracao.Cnpj.toStdString() << ")\n"
              << "Instalação em ordem" << (descricao.Aviso ? ", com o aviso acima" : "") << ": empresa "
              << razao << "\n";
    return 0;
}

// The signed XML of a sale's NFC-e, exactly as stored, on standard output.
int XmlNfce(int argc, char **argv) {
    bool numero = false;
    const int venda = argc == 3 ? QString::fromLocal8Bit(argv[2]).toInt(&numero) : 0;
    if (!numero || venda <= 0) {
        std::cerr << "uso: vareko --nfce-xml VENDA   (VENDA: o número da venda)\n";
        return 2;
    }
    const TConfiguracao configuracao = TConfiguracao::Carregar();
    TDM dm(configuracao);
    TNfceModel nfce;
    nfce.Dm = &dm;
    nfce.CodEmpresa = configuracao.CodigoEmpresa.toInt();
    nfce.CodCnpj = configuracao.Cnpj;
    const QString xml = nfce.Xml(venda);
    if (xml.isEmpty()) {
        std::cerr << "A venda " << venda << " não tem NFC-e emitida.\n";
        return 1;
    }
    const QByteArray bytes = xml.toUtf8();
    std::cout.write(bytes.constData(), bytes.size());
    std::cout.flush();
    return std::cout ? 0 : 1;
}

} // namespace

int ExecutarFerramenta(int argc, char **argv) {
    if (argc < 2) return -1;
    const std::string opcao = argv[1];
    try {
        if (opcao == "--ajuda" || opcao == "--help") {
            Ajuda();
            return 0;
        }
        if (opcao == "--gravar-senha") return GravarSenha(argc, argv);
        if (opcao == "--testar-impressora") return TestarImpressora(argc, argv);
        if (opcao == "--verificar") return Verificar();
        if (opcao == "--configurar") return Configurar(argc, argv);
        if (opcao == "--gravar-segredo-fiscal") return GravarSegredoFiscal(argc, argv);
        if (opcao == "--nfce-xml") return XmlNfce(argc, argv);
    } catch (const std::exception &e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    if (opcao.rfind("--", 0) == 0) {
        std::cerr << "opção desconhecida: " << opcao << "\n";
        Ajuda();
        return 2;
    }
    return -1;
}
