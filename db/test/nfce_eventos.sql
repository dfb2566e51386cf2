-- Test servers only: the note of a closed sale authorised by the state's service, as the till's
-- authorisation records it, so that its cancellation can be exercised.
DELIMITER $$
-- Authorises (pMinutos minutes ago) the written note of the company's latest closed sale that has
-- one; returns that sale's code.
CREATE OR REPLACE PROCEDURE SP_TesteAutorizarNfce(pMinutos INT)
BEGIN
  DECLARE vPedido INT DEFAULT (SELECT MAX(n.CodPedido) FROM Nfce n
                                 JOIN PedidoVenda p ON p.CodEmpresa = n.CodEmpresa AND p.Codigo = n.CodPedido
                                WHERE n.CodEmpresa = 1 AND p.Estatus = 'FECHADO' AND n.Xml IS NOT NULL
                                  AND n.Estatus IN ('EMITIDA', 'AUTORIZADA'));
  UPDATE Nfce
     SET Estatus = 'AUTORIZADA', Protocolo = '135260000000001', ChaveAutorizada = Chave, CStat = 100,
         DataAutorizacao = NOW() - INTERVAL pMinutos MINUTE
   WHERE CodEmpresa = 1 AND CodPedido = vPedido;
  SELECT vPedido AS CodPedido;
END$$
DELIMITER ;
