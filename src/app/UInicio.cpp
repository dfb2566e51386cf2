#include "UInicio.h"

#include "UAguardaServidor.h"
#include "UErrosConexao.h"
#include "UEstilo.h"
#include "UIdioma.h"
#include "UImpressora.h"
#include "UMensagem.h"
#include "URegistro.h"
#include "U_Dm.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <cstdio>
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
           "     vareko --gravar-senha        lê a senha do banco na entrada padrão e a grava cifrada\n"
           "     vareko --configurar CHAVE=VALOR ...  grava configurações da instalação\n"
           "     vareko --testar-impressora [DESTINO]  imprime um cupom de teste na impressora configurada\n"
           "     vareko --verificar           confere a instalação: conecta ao banco e lê a empresa\n"
           "configurações: "
        << TConfiguracao::ChavesConhecidas().join(QStringLiteral(", ")).toStdString()
        << "\narquivo: " << TConfiguracao::Arquivo().toStdString() << "\n";
}

std::string LerSenha() {
    const bool terminal = isatty(STDIN_FILENO);
    termios antigo{};
    if (terminal) {
        std::cerr << "Senha do banco de dados: " << std::flush;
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
    if (!lida) throw std::runtime_error("Nenhuma senha foi lida da entrada padrão; nada foi gravado.");
    if (!senha.empty() && senha.back() == '\r') senha.pop_back();
    return senha;
}

// A short receipt that shows whether the printer takes the bytes and prints the accents of its code page.
int TestarImpressora(int argc, char **argv) {
    TImpressora impressora;
    const QString arquivo = TConfiguracao::Arquivo();
    if (QFileInfo::exists(arquivo)) {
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

int ExecutarFerramenta(int argc, char **argv) {
    if (argc < 2) return -1;
    const std::string opcao = argv[1];
    try {
        if (opcao == "--ajuda" || opcao == "--help") {
            Ajuda();
            return 0;
        }
        if (opcao == "--gravar-senha") {
            std::string senha = LerSenha();
            TConfiguracao::GravarSenha(TConfiguracao::Arquivo(), QString::fromStdString(senha));
            std::fill(senha.begin(), senha.end(), '\0');
            std::cout << "Senha gravada (cifrada) em " << TConfiguracao::Arquivo().toStdString() << "\n";
            return 0;
        }
        if (opcao == "--testar-impressora") return TestarImpressora(argc, argv);
        if (opcao == "--verificar") {
            // What the start does before any window: the settings, the connection as the program's user
            // and the installation's company. Where the program logs what went wrong, first.
            std::cout << "Registro do programa: " << Registro::Caminho().toStdString() << std::endl;
            const TConfiguracao configuracao = TConfiguracao::Carregar();
            TConexao conexao;
            conexao.Configurar(TDM::ParametrosDe(configuracao));
            TMemTable empresa;
            Gateway::AbrirEm(
                conexao, empresa, QStringLiteral("call SP_ConsultaEmpresa(:CodigoEmpresa,:Cnpj,:Estatus) "),
                [&](TQuery &q) {
                    q.ParamByName(QStringLiteral("CodigoEmpresa"))
                        .SetAsInteger(configuracao.CodigoEmpresa.toInt());
                    q.ParamByName(QStringLiteral("Cnpj")).SetAsString(configuracao.Cnpj);
                    q.ParamByName(QStringLiteral("Estatus")).SetAsString(QStringLiteral("ATIVO"));
                });
            if (empresa.IsEmpty()) {
                std::cerr << "A empresa " << configuracao.CodigoEmpresa.toStdString() << " / "
                          << configuracao.Cnpj.toStdString() << " não está ativa no banco de dados.\n";
                return 1;
            }
            std::cout << "Instalação em ordem: empresa "
                      << empresa.FieldByName(QStringLiteral("RazaoSocial")).AsString().toStdString() << "\n";
            return 0;
        }
        if (opcao == "--configurar") {
            for (int i = 2; i < argc; ++i) {
                const QString par = QString::fromLocal8Bit(argv[i]);
                const qsizetype igual = par.indexOf(u'=');
                if (igual <= 0) {
                    std::cerr << "esperado CHAVE=VALOR: " << argv[i] << "\n";
                    return 2;
                }
                TConfiguracao::Gravar(TConfiguracao::Arquivo(), par.left(igual), par.mid(igual + 1));
            }
            return 0;
        }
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
