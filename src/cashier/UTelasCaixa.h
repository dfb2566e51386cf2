#pragma once
// The register screens, registered by class name (Telas::Abrir).
void RegistrarTelasCaixa();
