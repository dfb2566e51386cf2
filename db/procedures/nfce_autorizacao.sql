-- The state's answer to each document, the offline contingency and the queue of documents still to
-- be sent. A document is sent by one till at a time (SP_EnvioNfce claims it); what the service said
-- is recorded by SP_RetornoNfce, a silence by SP_SemRespostaNfce.
DELIMITER $$

-- Claims the document of sale pCodPedido for one sending: Pode 1 when this caller may send it now
-- (it is issued or in contingency and no other sending is under way, or the one under way began more
-- than pIntervalo seconds ago: its till stopped); no row otherwise. The attempt is counted.
CREATE OR REPLACE PROCEDURE SP_EnvioNfce(pCodPedido INT, pIntervalo INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  UPDATE Nfce
     SET Tentativas = Tentativas + 1, UltimoEnvio = NOW(), Enviando = NOW()
   WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido
     AND Estatus IN ('EMITIDA', 'CONTINGENCIA') AND Xml IS NOT NULL
     AND (Enviando IS NULL OR Enviando <= NOW() - INTERVAL GREATEST(COALESCE(pIntervalo, 0), 0) SECOND);
  SELECT 1 AS Pode FROM DUAL WHERE ROW_COUNT() > 0;
END$$

-- Records a sending that got no answer: why (pMotivo), and whether the service may nevertheless
-- have received it (pIncerto 1: the next attempt looks the key up before sending).
CREATE OR REPLACE PROCEDURE SP_SemRespostaNfce(pCodPedido INT, pIncerto INT, pMotivo VARCHAR(255),
                                               pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  UPDATE Nfce
     SET Incerto = IF(COALESCE(pIncerto, 1) <> 0, 1, Incerto), Enviando = NULL, Motivo = LEFT(NULLIF(TRIM(pMotivo), ''), 255)
   WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido AND Estatus IN ('EMITIDA', 'CONTINGENCIA');
END$$

-- Records the service's protocol for the document of sale pCodPedido whose key is pChave (the
-- document in force, or the normal one a contingency replaced): 100 and 150 authorise it, 110, 301
-- and 302 deny it, any other status rejects it (kept, with its code and reason, for correction).
-- pProtocoloXml is the protNFe as received. Refused: a key that is not the sale's, or a document
-- the service already decided on.
CREATE OR REPLACE PROCEDURE SP_RetornoNfce(
  pCodPedido INT, pChave VARCHAR(44), pCStat INT, pMotivo VARCHAR(255), pProtocolo VARCHAR(20),
  pDataAutorizacao DATETIME, pProtocoloXml MEDIUMTEXT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vCodigo INT;
  DECLARE vEstatus VARCHAR(12);
  DECLARE vNovo VARCHAR(12);
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pCStat IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Retorno da SEFAZ sem código de situação.';
  END IF;
  SET vNovo = CASE WHEN pCStat IN (100, 150) THEN 'AUTORIZADA'
                   WHEN pCStat IN (110, 301, 302) THEN 'DENEGADA'
                   ELSE 'REJEITADA' END;
  IF vNovo <> 'REJEITADA' AND (COALESCE(pProtocolo, '') NOT REGEXP '^[0-9]{15}$' OR pProtocoloXml IS NULL) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Retorno da SEFAZ sem protocolo.';
  END IF;
  IF vTx THEN START TRANSACTION; END IF;
  SELECT Codigo, Estatus INTO vCodigo, vEstatus FROM Nfce
   WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido AND Xml IS NOT NULL
     AND (Chave = pChave OR ChaveSubstituida = pChave)
   ORDER BY Codigo DESC LIMIT 1 FOR UPDATE;
  IF vCodigo IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A chave informada não é de um documento desta venda.';
  ELSEIF vEstatus NOT IN ('EMITIDA', 'CONTINGENCIA') THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A SEFAZ já deu a situação deste documento.';
  END IF;
  IF vNovo = 'REJEITADA' THEN
    UPDATE Nfce SET Estatus = vNovo, CStat = pCStat, Incerto = 0, Enviando = NULL,
                    Motivo = LEFT(CONCAT(pCStat, ' - ', COALESCE(pMotivo, '')), 255)
     WHERE Codigo = vCodigo;
  ELSE
    UPDATE Nfce SET Estatus = vNovo, CStat = pCStat, Incerto = 0, Enviando = NULL, Protocolo = pProtocolo,
                    ChaveAutorizada = pChave, ProtocoloXml = pProtocoloXml,
                    DataAutorizacao = COALESCE(pDataAutorizacao, NOW()),
                    Motivo = LEFT(CONCAT(pCStat, ' - ', COALESCE(pMotivo, '')), 255)
     WHERE Codigo = vCodigo;
  END IF;
  IF vTx THEN COMMIT; END IF;
END$$

-- Replaces the normal document of sale pCodPedido, issued and not authorised, by its offline
-- contingency (pChave, pXml: same number and code, issue form 9). The normal one is kept beside it;
-- pIncerto 1 when the service may have received it (it is looked up before the contingency is sent).
CREATE OR REPLACE PROCEDURE SP_ContingenciaNfce(
  pCodPedido INT, pChave VARCHAR(44), pXml MEDIUMTEXT, pIncerto INT, pMotivo VARCHAR(255),
  pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vCodigo INT;
  DECLARE vEstatus VARCHAR(12);
  DECLARE vChave CHAR(44);
  DECLARE vTpEmis INT;
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF COALESCE(pXml, '') = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Documento fiscal sem XML ou sem data de emissão.';
  END IF;
  IF vTx THEN START TRANSACTION; END IF;
  SELECT Codigo, Estatus, Chave, TpEmis INTO vCodigo, vEstatus, vChave, vTpEmis FROM Nfce
   WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido AND Xml IS NOT NULL
   ORDER BY Codigo DESC LIMIT 1 FOR UPDATE;
  IF vCodigo IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda não tem documento fiscal emitido.';
  ELSEIF vEstatus <> 'EMITIDA' OR vTpEmis <> 1 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Só um documento emitido e ainda sem resposta vai para contingência.';
  END IF;
  -- the same document but for the issue form and the check digit
  IF COALESCE(pChave, '') NOT REGEXP '^[0-9]{44}$' OR LEFT(pChave, 34) <> LEFT(vChave, 34)
     OR SUBSTRING(pChave, 35, 1) <> '9' OR SUBSTRING(pChave, 36, 8) <> SUBSTRING(vChave, 36, 8) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A chave de acesso não corresponde ao documento.';
  END IF;
  UPDATE Nfce
     SET ChaveSubstituida = Chave, XmlSubstituido = Xml, Chave = pChave, Xml = pXml, TpEmis = 9,
         Estatus = 'CONTINGENCIA', Incerto = IF(COALESCE(pIncerto, 1) <> 0, 1, 0), Enviando = NULL,
         Motivo = LEFT(NULLIF(TRIM(pMotivo), ''), 255)
   WHERE Codigo = vCodigo;
  IF vTx THEN COMMIT; END IF;
END$$

-- The documents still to be sent, oldest first: in contingency, or issued normally and left without
-- an answer for pMinutos minutes (the till that issued them stopped). Vence: when the state's time
-- for a contingency document runs out.
CREATE OR REPLACE PROCEDURE SP_FilaNfce(pMinutos INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  SELECT n.CodPedido, n.Serie, n.Numero, n.Chave, COALESCE(n.ChaveSubstituida, '') AS ChaveSubstituida,
         n.Estatus, n.TpEmis, n.TpAmb, n.Incerto, n.Tentativas, n.DataEmissao, n.Xml,
         n.DataEmissao + INTERVAL COALESCE(c.PrazoContingencia, 24) HOUR AS Vence
    FROM Nfce n
    LEFT JOIN ConfiguracaoFiscal c ON c.CodEmpresa = n.CodEmpresa
   WHERE n.CodEmpresa = pCodEmpresa
     AND (n.Estatus = 'CONTINGENCIA'
          OR (n.Estatus = 'EMITIDA' AND n.Xml IS NOT NULL
              AND COALESCE(n.UltimoEnvio, n.Alterado) < NOW() - INTERVAL GREATEST(COALESCE(pMinutos, 0), 0) MINUTE))
   ORDER BY n.DataEmissao, n.Codigo
   LIMIT 100;
END$$
DELIMITER ;
