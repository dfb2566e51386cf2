-- The manager's view of the NFC-e: today's notes by status, the contingency queue with the time the
-- state still allows, the rejections and failures with their reasons, and the report of a period's
-- notes. Read only. "Today" and "now" are the server's clock, as the notes' own Criado is.
DELIMITER $$

-- What a document's status means to the manager, in the words of the panel and the report.
CREATE OR REPLACE FUNCTION fn_SituacaoNfce(pEstatus VARCHAR(12))
RETURNS VARCHAR(30) DETERMINISTIC
BEGIN
  RETURN CASE pEstatus
    WHEN 'AUTORIZADA' THEN 'Autorizada'
    WHEN 'CONTINGENCIA' THEN 'Em contingência'
    WHEN 'EMITIDA' THEN 'Aguardando autorização'
    WHEN 'REJEITADA' THEN 'Rejeitada'
    WHEN 'DENEGADA' THEN 'Denegada'
    WHEN 'CANCELADA' THEN 'Cancelada'
    WHEN 'INUTILIZADA' THEN 'Inutilizada'
    WHEN 'RESERVADA' THEN 'Não emitida'
    ELSE COALESCE(pEstatus, '')
  END;
END$$

-- Today's notes (numbers taken today) counted by status, in one row; no row when there is none.
CREATE OR REPLACE PROCEDURE SP_ResumoNfceDia(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  SELECT COALESCE(SUM(Estatus = 'AUTORIZADA'), 0) AS Autorizadas,
         COALESCE(SUM(Estatus = 'CONTINGENCIA'), 0) AS Contingencia,
         COALESCE(SUM(Estatus = 'EMITIDA'), 0) AS Emitidas,
         COALESCE(SUM(Estatus = 'REJEITADA'), 0) AS Rejeitadas,
         COALESCE(SUM(Estatus = 'DENEGADA'), 0) AS Denegadas,
         COALESCE(SUM(Estatus = 'CANCELADA'), 0) AS Canceladas,
         COALESCE(SUM(Estatus = 'INUTILIZADA'), 0) AS Inutilizadas,
         COALESCE(SUM(Estatus = 'RESERVADA'), 0) AS NaoEmitidas,
         COUNT(*) AS Total
    FROM Nfce
   WHERE CodEmpresa = pCodEmpresa AND Criado >= CURDATE() AND Criado < CURDATE() + INTERVAL 1 DAY
  HAVING COUNT(*) > 0;
END$$

-- The notes waiting for their authorisation, whatever their day: issued in contingency, or issued
-- normally and not yet answered; oldest first, with the moment the state's time to send them ends
-- (issue + PrazoContingencia hours) and the seconds left until then (negative: past it).
CREATE OR REPLACE PROCEDURE SP_ConsultaFilaNfce(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vPrazo INT;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  SET vPrazo = COALESCE((SELECT PrazoContingencia FROM ConfiguracaoFiscal WHERE CodEmpresa = pCodEmpresa), 24);
  SELECT Codigo, CodPedido, Serie, Numero, COALESCE(Chave, '') AS Chave, Estatus,
         fn_SituacaoNfce(Estatus) AS Situacao, COALESCE(DataEmissao, Criado) AS DataEmissao, Tentativas,
         UltimoEnvio, COALESCE(Motivo, '') AS Motivo,
         COALESCE(DataEmissao, Criado) + INTERVAL vPrazo HOUR AS Limite,
         TIMESTAMPDIFF(SECOND, NOW(), COALESCE(DataEmissao, Criado) + INTERVAL vPrazo HOUR) AS SegundosRestantes
    FROM Nfce
   WHERE CodEmpresa = pCodEmpresa AND Estatus IN ('CONTINGENCIA', 'EMITIDA')
   ORDER BY COALESCE(DataEmissao, Criado), Serie, Numero;
END$$

-- What went wrong and still asks for the manager: notes rejected by the service (to be corrected),
-- numbers taken whose document was never written (a failure recorded, or none written within ten
-- minutes), and today's denials; with the service's code and reason, newest first.
CREATE OR REPLACE PROCEDURE SP_ProblemasNfce(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  SELECT Codigo, CodPedido, Serie, Numero, COALESCE(Chave, '') AS Chave, Estatus,
         fn_SituacaoNfce(Estatus) AS Situacao, CStat,
         COALESCE(NULLIF(TRIM(Motivo), ''),
                  IF(Estatus = 'RESERVADA', 'Número reservado sem documento emitido.', '')) AS Motivo,
         COALESCE(UltimoEnvio, DataEmissao, Criado) AS Data
    FROM Nfce
   WHERE CodEmpresa = pCodEmpresa
     AND (Estatus = 'REJEITADA'
          OR (Estatus = 'DENEGADA' AND Criado >= CURDATE())
          OR (Estatus = 'RESERVADA' AND (Motivo IS NOT NULL OR Criado < NOW() - INTERVAL 10 MINUTE)))
   ORDER BY COALESCE(UltimoEnvio, DataEmissao, Criado) DESC, Codigo DESC
   LIMIT 500;
END$$

-- The notes of a period (by issue, or by the taking of the number for those never issued), grouped
-- by status in the order the manager reads them, each with its sale's total; Notas is 1 a row, for
-- the report's counts.
CREATE OR REPLACE PROCEDURE SP_RelNotasFiscais(
  pCodEmpresa INT, pCodCnpj VARCHAR(18), pDtaini DATETIME, pDtafim DATETIME)
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  SELECT n.Numero, n.Serie, COALESCE(n.Chave, '') AS Chave, n.Estatus,
         fn_SituacaoNfce(n.Estatus) AS Situacao, COALESCE(n.DataEmissao, n.Criado) AS DataEmissao,
         COALESCE(p.TotalPedido, 0) AS Total, n.CodPedido, 1 AS Notas
    FROM Nfce n
    LEFT JOIN PedidoVenda p ON p.CodEmpresa = n.CodEmpresa AND p.Codigo = n.CodPedido
   WHERE n.CodEmpresa = pCodEmpresa
     AND COALESCE(n.DataEmissao, n.Criado) BETWEEN pDtaini AND pDtafim
   ORDER BY FIELD(n.Estatus, 'AUTORIZADA', 'CONTINGENCIA', 'EMITIDA', 'REJEITADA', 'DENEGADA', 'CANCELADA',
                  'RESERVADA', 'INUTILIZADA'), n.Serie, n.Numero;
END$$
DELIMITER ;
