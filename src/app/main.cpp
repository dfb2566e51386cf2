#include "UAplicacao.h"
#include "UEmpresaController.h"
#include "UInicio.h"
#include "URegistroTelas.h"
#include "UMensagem.h"
#include "U_Dm.h"

#include <QLocale>
#include <iostream>

int main(int argc, char **argv) {
    if (const int codigo = ExecutarFerramenta(argc, argv); codigo >= 0) return codigo;

    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TAplicacao app(argc, argv);
    if (!Iniciar(app)) return 1;
    RegistrarTelas();

    int saida = 0;
    try {
        // The installation's company goes into the session before anything else is shown.
        TEmpresaController empresa;
        empresa.EmpresaModel->CodigoEmpresa = DM->Configuracao.CodigoEmpresa.toInt();
        empresa.EmpresaModel->CNPJ = DM->Configuracao.Cnpj;
        if (!empresa.Consultar()) {
            Mensagem::Mostrar(QStringLiteral("Código ou Cnpj invalido! Entre em contato com Suporte!"),
                              QStringLiteral("Vareko"), TIcone::Aviso);
            saida = 1;
        } else {
            std::cout << "Vareko: empresa "
                      << DM->CdsEmpresa.FieldByName(QStringLiteral("RazaoSocial")).AsString().toStdString()
                      << " carregada." << std::endl;
        }
    } catch (const std::exception &e) {
        Mensagem::ErroPadrao(QString::fromUtf8(e.what()));
        saida = 1;
    }
    Finalizar();
    return saida;
}
