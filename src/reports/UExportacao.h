#pragma once
// Exports of a prepared report: PDF (the pages as painted), and XLSX, XLS and CSV, where the texts of
// the pages become a grid (one row per line of a page, one column per left edge used by the report's
// memos). Numbers go to spreadsheets as numbers. A file is written under a temporary name and put in
// place only when complete, so a failed or cancelled export leaves nothing behind.
#include <QString>
#include <QStringList>

class TRelatorioPreparado;
class TProgresso;

namespace Exportacao {

enum class TFormato { Pdf, Xls, Xlsx, Csv };

// The file dialog filter and the extension (without the point) of each format.
QString Filtro(TFormato formato);
QString Extensao(TFormato formato);
QString NomeFormato(TFormato formato);

// False with the reason in `erro` when the file could not be written or the work was cancelled.
bool Exportar(const TRelatorioPreparado &relatorio, TFormato formato, const QString &arquivo,
              QString *erro = nullptr, TProgresso *progresso = nullptr);

// A text in the Windows-1252 code page (characters it lacks become '?').
QByteArray ParaWindows1252(const QString &texto);

} // namespace Exportacao
