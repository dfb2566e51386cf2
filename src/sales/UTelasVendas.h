#pragma once
// Registers the sales screens by name: TFrmPedido, TFrmTipoPagamento, TFrmLoginCancelamentos.
void RegistrarTelasVendas();
