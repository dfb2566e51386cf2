-- The consumer's electronic receipt (NFC-e): fiscal settings, numbering, the data a document is
-- written from, and the documents themselves. Nothing here does anything for a company whose fiscal
-- settings are off (or absent): its sales close as they always have.
-- Writing procedures run in a transaction of their own unless the caller has one open (the number
-- is taken inside the till's closing transaction).
DELIMITER $$

-- The company's fiscal settings, with the next number of its series and the company's state and
-- postal code; no row when none were saved (the program then takes them as off).
CREATE OR REPLACE PROCEDURE SP_ConsultaConfiguracaoFiscal(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  SELECT c.Ativo, c.Ie, c.Crt, c.CodigoMunicipio, c.Serie, COALESCE(n.Proximo, 1) AS Proximo, c.Ambiente,
         c.IdCsc, c.UrlConsulta, c.UrlChave, c.UrlAutorizacao, c.UrlRetAutorizacao,
         c.UrlConsultaProtocolo, c.UrlStatusServico, c.UrlEvento, c.UrlInutilizacao, c.TempoAutorizacao,
         c.PrazoContingencia, c.PrazoCancelamento, e.Uf, e.Cep
    FROM ConfiguracaoFiscal c
    JOIN Empresa e ON e.Codigo = c.CodEmpresa
    LEFT JOIN NumeracaoNfce n ON n.CodEmpresa = c.CodEmpresa AND n.Serie = c.Serie
   WHERE c.CodEmpresa = pCodEmpresa;
END$$

-- Saves the company's fiscal settings and the next number of the series. Refused: a state
-- registration that is not digits (2 to 14) or "ISENTO"; a regime other than 1, 2, 3; a
-- municipality code that is not 7 digits; a series outside 0-999; an environment other than 1, 2;
-- a CSC id that is not digits (up to 6); a next number below 1, above 999999999, or at or below a
-- number already taken in the series; a web service address that is not https:// (empty: not
-- used); an authorisation wait outside 1-60 seconds; a time to send a contingency note outside 1-168
-- hours; a time to cancel a note outside 1-10080 minutes (a week). Turning the settings on needs every field the
-- document carries (registration, municipality, CSC id, consultation URL).
CREATE OR REPLACE PROCEDURE SP_GravarConfiguracaoFiscal(
  pAtivo INT, pIe VARCHAR(20), pCrt INT, pCodigoMunicipio VARCHAR(10), pSerie INT, pProximo INT,
  pAmbiente INT, pIdCsc VARCHAR(10), pUrlConsulta VARCHAR(255), pUrlChave VARCHAR(255),
  pUrlAutorizacao VARCHAR(255), pUrlRetAutorizacao VARCHAR(255), pUrlConsultaProtocolo VARCHAR(255),
  pUrlStatusServico VARCHAR(255), pUrlEvento VARCHAR(255), pUrlInutilizacao VARCHAR(255),
  pTempoAutorizacao INT, pPrazoContingencia INT, pPrazoCancelamento INT, pCodEmpresa INT,
  pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  -- the registration as typed, with or without its punctuation
  DECLARE vIe VARCHAR(20) DEFAULT UPPER(REGEXP_REPLACE(TRIM(COALESCE(pIe, '')), '[-./ ]', ''));
  DECLARE vMun VARCHAR(10) DEFAULT TRIM(COALESCE(pCodigoMunicipio, ''));
  DECLARE vCsc VARCHAR(10) DEFAULT TRIM(COALESCE(pIdCsc, ''));
  DECLARE vUsado INT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pAtivo IS NULL OR pAtivo NOT IN (0, 1) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Situação da emissão inválida.';
  END IF;
  IF vIe <> '' AND vIe <> 'ISENTO' AND vIe NOT REGEXP '^[0-9]{2,14}$' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Inscrição estadual inválida: informe só os números ou ISENTO.';
  END IF;
  IF pCrt IS NULL OR pCrt NOT IN (1, 2, 3) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Regime tributário (CRT) inválido: 1, 2 ou 3.';
  END IF;
  IF vMun <> '' AND vMun NOT REGEXP '^[0-9]{7}$' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código do município inválido: são 7 dígitos (IBGE).';
  END IF;
  IF pSerie IS NULL OR pSerie NOT BETWEEN 0 AND 999 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Série inválida: de 0 a 999.';
  END IF;
  IF pAmbiente IS NULL OR pAmbiente NOT IN (1, 2) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Ambiente inválido: 1 (produção) ou 2 (homologação).';
  END IF;
  IF vCsc <> '' AND vCsc NOT REGEXP '^[0-9]{1,6}$' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Identificador do CSC inválido: até 6 dígitos.';
  END IF;
  IF pProximo IS NULL OR pProximo NOT BETWEEN 1 AND 999999999 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Próximo número inválido: de 1 a 999999999.';
  END IF;
  -- empty (not used) or https:// and no spaces
  IF NOT (TRIM(COALESCE(pUrlAutorizacao, '')) REGEXP '^(https://[^[:space:]]+)?$'
          AND TRIM(COALESCE(pUrlRetAutorizacao, '')) REGEXP '^(https://[^[:space:]]+)?$'
          AND TRIM(COALESCE(pUrlConsultaProtocolo, '')) REGEXP '^(https://[^[:space:]]+)?$'
          AND TRIM(COALESCE(pUrlStatusServico, '')) REGEXP '^(https://[^[:space:]]+)?$'
          AND TRIM(COALESCE(pUrlEvento, '')) REGEXP '^(https://[^[:space:]]+)?$'
          AND TRIM(COALESCE(pUrlInutilizacao, '')) REGEXP '^(https://[^[:space:]]+)?$') THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT =
      'Endereço de serviço da SEFAZ inválido: use https:// (ou deixe em branco).';
  END IF;
  IF pTempoAutorizacao IS NULL OR pTempoAutorizacao NOT BETWEEN 1 AND 60 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Tempo de espera da autorização inválido: de 1 a 60 segundos.';
  END IF;
  IF pPrazoContingencia IS NULL OR pPrazoContingencia NOT BETWEEN 1 AND 168 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT =
      'Prazo para transmitir as notas em contingência inválido: de 1 a 168 horas.';
  END IF;
  IF pPrazoCancelamento IS NULL OR pPrazoCancelamento NOT BETWEEN 1 AND 10080 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Prazo para cancelar uma nota inválido: de 1 a 10080 minutos.';
  END IF;
  IF pAtivo = 1 AND (vIe = '' OR vMun = '' OR vCsc = '' OR TRIM(COALESCE(pUrlConsulta, '')) = '') THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT =
      'Para ativar a emissão informe a inscrição estadual, o município, o CSC e o endereço de consulta.';
  END IF;
  IF vTx THEN START TRANSACTION; END IF;
  -- the series' counter is locked as a till taking a number locks it
  INSERT IGNORE INTO NumeracaoNfce (CodEmpresa, Serie, Proximo) VALUES (pCodEmpresa, pSerie, 1);
  SELECT Proximo INTO vUsado FROM NumeracaoNfce
   WHERE CodEmpresa = pCodEmpresa AND Serie = pSerie FOR UPDATE;
  SELECT MAX(Numero) INTO vUsado FROM Nfce WHERE CodEmpresa = pCodEmpresa AND Serie = pSerie;
  IF vUsado IS NOT NULL AND pProximo <= vUsado THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Próximo número inválido: a série já usou esse número.';
  END IF;
  UPDATE NumeracaoNfce SET Proximo = pProximo WHERE CodEmpresa = pCodEmpresa AND Serie = pSerie;
  INSERT INTO ConfiguracaoFiscal (CodEmpresa, Ativo, Ie, Crt, CodigoMunicipio, Serie, Ambiente, IdCsc,
                                  UrlConsulta, UrlChave, UrlAutorizacao, UrlRetAutorizacao,
                                  UrlConsultaProtocolo, UrlStatusServico, UrlEvento, UrlInutilizacao,
                                  TempoAutorizacao, PrazoContingencia, PrazoCancelamento)
  VALUES (pCodEmpresa, pAtivo, vIe, pCrt, vMun, pSerie, pAmbiente, vCsc, TRIM(COALESCE(pUrlConsulta, '')),
          TRIM(COALESCE(pUrlChave, '')), TRIM(COALESCE(pUrlAutorizacao, '')),
          TRIM(COALESCE(pUrlRetAutorizacao, '')), TRIM(COALESCE(pUrlConsultaProtocolo, '')),
          TRIM(COALESCE(pUrlStatusServico, '')), TRIM(COALESCE(pUrlEvento, '')),
          TRIM(COALESCE(pUrlInutilizacao, '')), pTempoAutorizacao, pPrazoContingencia, pPrazoCancelamento)
  ON DUPLICATE KEY UPDATE Ativo = VALUES(Ativo), Ie = VALUES(Ie), Crt = VALUES(Crt),
                          CodigoMunicipio = VALUES(CodigoMunicipio), Serie = VALUES(Serie),
                          Ambiente = VALUES(Ambiente), IdCsc = VALUES(IdCsc),
                          UrlConsulta = VALUES(UrlConsulta), UrlChave = VALUES(UrlChave),
                          UrlAutorizacao = VALUES(UrlAutorizacao),
                          UrlRetAutorizacao = VALUES(UrlRetAutorizacao),
                          UrlConsultaProtocolo = VALUES(UrlConsultaProtocolo),
                          UrlStatusServico = VALUES(UrlStatusServico), UrlEvento = VALUES(UrlEvento),
                          UrlInutilizacao = VALUES(UrlInutilizacao),
                          TempoAutorizacao = VALUES(TempoAutorizacao),
                          PrazoContingencia = VALUES(PrazoContingencia),
                          PrazoCancelamento = VALUES(PrazoCancelamento);
  IF vTx THEN COMMIT; END IF;
END$$

-- Takes the next number of the company's series for closed sale pCodPedido and records it
-- ('RESERVADA'), with the consumer's CPF or CNPJ when given (digits). Meant to run inside the
-- transaction that closes the sale: the number is taken, or the sale is not closed. Does nothing
-- when the fiscal settings are off. Refused: a sale that is not closed, a sale that already has a
-- document, a consumer document that is not 11 or 14 digits, a series that ran out of numbers.
CREATE OR REPLACE PROCEDURE SP_ReservarNumeroNfce(
  pCodPedido INT, pDocumentoConsumidor VARCHAR(18), pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vAtivo TINYINT;
  DECLARE vSerie INT;
  DECLARE vAmbiente INT;
  DECLARE vEstatus VARCHAR(10);
  DECLARE vNumero INT;
  DECLARE vUsado INT;
  DECLARE vDoc VARCHAR(18) DEFAULT TRIM(COALESCE(pDocumentoConsumidor, ''));
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  SELECT Ativo, Serie, Ambiente INTO vAtivo, vSerie, vAmbiente
    FROM ConfiguracaoFiscal WHERE CodEmpresa = pCodEmpresa;
  IF COALESCE(vAtivo, 0) = 1 THEN
    IF vDoc <> '' AND vDoc NOT REGEXP '^([0-9]{11}|[0-9]{14})$' THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'CPF ou CNPJ do consumidor inválido.';
    END IF;
    IF vTx THEN START TRANSACTION; END IF;
    -- the sale first (the closing holds it already), then the series' counter
    SELECT Estatus INTO vEstatus FROM PedidoVenda
     WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodPedido FOR UPDATE;
    IF vEstatus IS NULL THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda não encontrada.';
    ELSEIF vEstatus <> 'FECHADO' THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda não está fechada.';
    END IF;
    IF EXISTS (SELECT 1 FROM Nfce WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido
                                    AND Estatus <> 'INUTILIZADA') THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda já tem documento fiscal.';
    END IF;
    INSERT IGNORE INTO NumeracaoNfce (CodEmpresa, Serie, Proximo) VALUES (pCodEmpresa, vSerie, 1);
    SELECT Proximo INTO vNumero FROM NumeracaoNfce
     WHERE CodEmpresa = pCodEmpresa AND Serie = vSerie FOR UPDATE;
    -- never a number already taken, whatever the counter says
    SELECT MAX(Numero) INTO vUsado FROM Nfce WHERE CodEmpresa = pCodEmpresa AND Serie = vSerie;
    SET vNumero = GREATEST(vNumero, COALESCE(vUsado, 0) + 1);
    IF vNumero > 999999999 THEN
      SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A série fiscal chegou ao último número.';
    END IF;
    INSERT INTO Nfce (CodEmpresa, CodPedido, Serie, Numero, TpAmb, Estatus, DocumentoConsumidor)
    VALUES (pCodEmpresa, pCodPedido, vSerie, vNumero, vAmbiente, 'RESERVADA', vDoc);
    UPDATE NumeracaoNfce SET Proximo = vNumero + 1 WHERE CodEmpresa = pCodEmpresa AND Serie = vSerie;
    IF vTx THEN COMMIT; END IF;
  END IF;
END$$

-- The document of sale pCodPedido (its latest that was not voided) with what its header needs:
-- the sale's totals and payments, its closing time, the company's row and its fiscal settings.
-- No row when the sale has no document.
CREATE OR REPLACE PROCEDURE SP_ConsultaNfce(pCodPedido INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  SELECT n.Codigo, n.CodPedido, n.Serie, n.Numero, n.Chave, n.CodigoNumerico, n.TpEmis, n.TpAmb,
         n.Estatus, n.DocumentoConsumidor, n.DataEmissao, n.Protocolo, n.Motivo,
         p.DataFechamento, p.TotalPedido, p.Dinheiro, p.Cheque, p.Credito, p.Debito, p.Pix, p.Outros,
         p.Troco, e.Cnpj, e.RazaoSocial, e.NomeFantasia, e.Endereco, e.Numero AS NumeroEndereco,
         e.Bairro, e.Cidade, e.Uf, e.Cep, e.Telefone, c.Ie, c.Crt, c.CodigoMunicipio, c.IdCsc,
         c.UrlConsulta, c.UrlChave
    FROM Nfce n
    JOIN PedidoVenda p ON p.CodEmpresa = n.CodEmpresa AND p.Codigo = n.CodPedido
    JOIN Empresa e ON e.Codigo = n.CodEmpresa
    LEFT JOIN ConfiguracaoFiscal c ON c.CodEmpresa = n.CodEmpresa
   WHERE n.CodEmpresa = pCodEmpresa AND n.CodPedido = pCodPedido AND n.Estatus <> 'INUTILIZADA'
   ORDER BY n.Codigo DESC
   LIMIT 1;
END$$

-- The items of sale pCodPedido with their product's fiscal columns, in the order they were rung up.
CREATE OR REPLACE PROCEDURE SP_ConsultaItensNfce(pCodPedido INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  SELECT i.CodItem, i.Produto, i.CodBarras, i.QuantTela, i.ValorUnitario, i.Desconto, i.Total,
         p.Descricao, p.unidade AS Unidade, p.ncm AS Ncm, p.CEST AS Cest, p.cfop AS Cfop,
         p.csosn AS Csosn, p.CST AS Cst, p.PISCST AS PisCst, p.COFINSCST AS CofinsCst,
         p.AliquotaIcms, p.AliquotaPIS AS AliquotaPis, p.AliquotaCOFINS AS AliquotaCofins,
         p.ImpFederal
    FROM ItemPedidoVenda i
    JOIN Produto p ON p.CodEmpresa = i.CodEmpresa AND p.Codigo = i.Produto
   WHERE i.CodEmpresa = pCodEmpresa AND i.CodPedido = pCodPedido
   ORDER BY i.CodItem;
END$$

-- Stores the signed document of sale pCodPedido: its key, cNF, issue form (1 normal, 9 offline
-- contingency), issue time and XML; the number reserved becomes 'EMITIDA' or 'CONTINGENCIA'.
-- Refused when the sale has no number reserved, its document is already written, or the key does
-- not carry the document's series, number, issue form and cNF.
CREATE OR REPLACE PROCEDURE SP_GravarNfce(
  pCodPedido INT, pChave VARCHAR(44), pCodigoNumerico INT, pTpEmis INT, pDataEmissao DATETIME,
  pXml MEDIUMTEXT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vCodigo INT;
  DECLARE vSerie INT;
  DECLARE vNumero INT;
  DECLARE vEstatus VARCHAR(12);
  DECLARE vXml TINYINT;
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pTpEmis IS NULL OR pTpEmis NOT IN (1, 9) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Forma de emissão inválida.';
  END IF;
  IF COALESCE(pXml, '') = '' OR pDataEmissao IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Documento fiscal sem XML ou sem data de emissão.';
  END IF;
  IF vTx THEN START TRANSACTION; END IF;
  SELECT Codigo, Serie, Numero, Estatus, Xml IS NOT NULL INTO vCodigo, vSerie, vNumero, vEstatus, vXml
    FROM Nfce
   WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido AND Estatus <> 'INUTILIZADA'
   ORDER BY Codigo DESC LIMIT 1 FOR UPDATE;
  IF vCodigo IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda não tem número fiscal reservado.';
  ELSEIF vEstatus <> 'RESERVADA' OR vXml THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O documento fiscal desta venda já foi gravado.';
  END IF;
  IF COALESCE(pChave, '') NOT REGEXP '^[0-9]{44}$'
     OR SUBSTRING(pChave, 21, 2) <> '65'
     OR SUBSTRING(pChave, 23, 3) <> LPAD(vSerie, 3, '0')
     OR SUBSTRING(pChave, 26, 9) <> LPAD(vNumero, 9, '0')
     OR SUBSTRING(pChave, 35, 1) <> pTpEmis
     OR pCodigoNumerico IS NULL OR SUBSTRING(pChave, 36, 8) <> LPAD(pCodigoNumerico, 8, '0') THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A chave de acesso não corresponde ao documento.';
  END IF;
  UPDATE Nfce
     SET Chave = pChave, CodigoNumerico = pCodigoNumerico, TpEmis = pTpEmis, DataEmissao = pDataEmissao,
         Xml = pXml, Estatus = IF(pTpEmis = 9, 'CONTINGENCIA', 'EMITIDA'), Motivo = NULL
   WHERE Codigo = vCodigo;
  IF vTx THEN COMMIT; END IF;
END$$

-- Records why the document of sale pCodPedido could not be written; its number stays taken
-- ('RESERVADA'), listed to be voided. Refused when the document is already written.
CREATE OR REPLACE PROCEDURE SP_FalhaNfce(pCodPedido INT, pMotivo VARCHAR(255), pCodEmpresa INT,
                                         pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vCodigo INT;
  DECLARE vEstatus VARCHAR(12);
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF vTx THEN START TRANSACTION; END IF;
  SELECT Codigo, Estatus INTO vCodigo, vEstatus FROM Nfce
   WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido AND Estatus <> 'INUTILIZADA'
   ORDER BY Codigo DESC LIMIT 1 FOR UPDATE;
  IF vCodigo IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda não tem número fiscal reservado.';
  ELSEIF vEstatus <> 'RESERVADA' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O documento fiscal desta venda já foi gravado.';
  END IF;
  UPDATE Nfce SET Motivo = LEFT(COALESCE(NULLIF(TRIM(pMotivo), ''), 'Falha na emissão.'), 255)
   WHERE Codigo = vCodigo;
  IF vTx THEN COMMIT; END IF;
END$$

-- The numbers to be voided: taken ('RESERVADA') and either failed (a reason recorded) or taken
-- more than pMinutos minutes ago without a document, oldest first.
CREATE OR REPLACE PROCEDURE SP_ConsultaNfceInutilizar(pMinutos INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  SELECT Serie, Numero, CodPedido, Criado, COALESCE(Motivo, '') AS Motivo
    FROM Nfce
   WHERE CodEmpresa = pCodEmpresa AND Estatus = 'RESERVADA'
     AND (Motivo IS NOT NULL OR Criado < NOW() - INTERVAL GREATEST(COALESCE(pMinutos, 0), 0) MINUTE)
   ORDER BY Serie, Numero;
END$$

-- The signed XML of sale pCodPedido's document, with its key and status; no row when none was
-- written. Once the service decided on it: the document it decided on (the normal one a contingency
-- replaced, when that is the one it had) and its protocol (protNFe).
CREATE OR REPLACE PROCEDURE SP_ConsultaXmlNfce(pCodPedido INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  SELECT COALESCE(ChaveAutorizada, Chave) AS Chave, Estatus,
         IF(ChaveAutorizada IS NOT NULL AND ChaveAutorizada = ChaveSubstituida, XmlSubstituido, Xml) AS Xml,
         ProtocoloXml
    FROM Nfce
   WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido AND Xml IS NOT NULL
   ORDER BY Codigo DESC
   LIMIT 1;
END$$

-- A written document is kept as signed: its XML, key, number, series, sale, issue form and time
-- never change (its status and protocol do), except that a normal issue may be replaced once by its
-- offline contingency, the normal one kept beside it; no document, written or only numbered, is
-- deleted.
CREATE OR REPLACE TRIGGER tg_Nfce_Imutavel BEFORE UPDATE ON Nfce FOR EACH ROW
BEGIN
  -- the one change a written document allows: a normal issue replaced by its offline contingency,
  -- the normal document kept as it was beside it (same number, series, sale and code)
  DECLARE vContingencia TINYINT DEFAULT
    OLD.Xml IS NOT NULL AND OLD.TpEmis = 1 AND NEW.TpEmis = 9 AND OLD.Estatus = 'EMITIDA'
    AND OLD.ChaveSubstituida IS NULL AND NEW.ChaveSubstituida <=> OLD.Chave
    AND BINARY NEW.XmlSubstituido <=> BINARY OLD.Xml AND NEW.Xml IS NOT NULL AND NEW.Chave IS NOT NULL;
  IF OLD.Xml IS NOT NULL AND NOT ((vContingencia OR (BINARY NEW.Xml <=> BINARY OLD.Xml
                                                     AND NEW.Chave <=> OLD.Chave
                                                     AND NEW.TpEmis <=> OLD.TpEmis
                                                     AND NEW.ChaveSubstituida <=> OLD.ChaveSubstituida
                                                     AND BINARY NEW.XmlSubstituido <=> BINARY OLD.XmlSubstituido))
                                  AND NEW.Numero <=> OLD.Numero AND NEW.Serie <=> OLD.Serie
                                  AND NEW.CodEmpresa <=> OLD.CodEmpresa
                                  AND NEW.CodPedido <=> OLD.CodPedido
                                  AND NEW.CodigoNumerico <=> OLD.CodigoNumerico
                                  AND NEW.TpAmb <=> OLD.TpAmb
                                  AND NEW.DataEmissao <=> OLD.DataEmissao) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Documento fiscal assinado não pode ser alterado.';
  END IF;
END$$

CREATE OR REPLACE TRIGGER tg_Nfce_SemExclusao BEFORE DELETE ON Nfce FOR EACH ROW
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Documento fiscal não pode ser excluído.';
END$$
DELIMITER ;
