#pragma once
// Shows a product's picture: the file when it exists, otherwise "SemImg.jpg" (looked for in the working
// folder, then beside the program, then the copy built into the program).
#include <QString>

class QLabel;

class TImagemChamada {
public:
    // The picture fills the control keeping its proportions.
    static void CarregarImagem(QLabel *imagem, const QString &caminhoimagem);
    // The placeholder picture's file ("SemImg.jpg" as found, or the built-in copy).
    static QString SemImagem();
};
