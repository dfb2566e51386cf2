#pragma once
class QApplication;
// The program's light look ("Tablet Light"): Fusion with a light palette. A missing style is not an error.
void AplicarEstiloTabletLight(QApplication &app);
