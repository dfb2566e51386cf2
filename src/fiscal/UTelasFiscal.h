#pragma once
// The fiscal screens, registered by class name (Telas::Abrir).
void RegistrarTelasFiscal();
