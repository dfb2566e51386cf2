#pragma once
// Registers the screens of every subsystem built into the program (see UTelas.h).
void RegistrarTelas();
