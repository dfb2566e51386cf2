#pragma once
// The staff and user screens, registered by class name (Telas::Abrir).
void RegistrarTelasPessoas();
