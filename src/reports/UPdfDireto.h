#pragma once
// A PDF writer of our own for reports made of texts, filled boxes and lines (most of them: sales,
// closings, stock). Each text goes to the page as one string in the PDF base font of its family
// (Helvetica for Arial, Times for Times New Roman, Courier for Courier New: the same metrics) in the
// Windows-1252 code page, placed where the painter places it on the preview and the printer. Qt's PDF
// engine writes every glyph of every text on its own, which for a report of a million rows makes
// gigabytes of page text to compress; here a page of some 200 texts takes a few kilobytes.
#include <QString>

class QIODevice;
class TProgresso;
class TRelatorioPreparado;

namespace PdfDireto {

// Whether every page of `r` is made of what this writer draws: texts of one line in a base font's
// family and the Windows-1252 code page, boxes and lines, all in opaque colours (no charts).
bool Serve(const TRelatorioPreparado &r);

// Writes the whole document to `saida`. False when a write failed or `progresso` asked to stop
// (`cancelado` then true).
bool Gravar(const TRelatorioPreparado &r, QIODevice &saida, TProgresso *progresso, bool &cancelado);

} // namespace PdfDireto
