-- Cancellation of an authorised NFC-e (event 110111) and voiding of numbers never issued
-- (inutilização). The program asks the state's service first; these procedures only record what
-- the service registered, each in one transaction of its own unless the caller has one open.
DELIMITER $$

-- The note of a sale, for its cancellation: by sale code (pCodPedido > 0), or else by its number in
-- the company's current series (pNumero). One row for a sale of the company, with the note's
-- columns NULL when it has none; no row otherwise. DentroPrazo is 1 while the state still accepts
-- the cancellation (PrazoCancelamento minutes from the authorisation, by the server's clock).
CREATE OR REPLACE PROCEDURE SP_ConsultaNfceCancelamento(pCodPedido INT, pNumero INT, pCodEmpresa INT,
                                                        pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  DECLARE vPrazo INT DEFAULT
    COALESCE((SELECT PrazoCancelamento FROM ConfiguracaoFiscal WHERE CodEmpresa = pCodEmpresa), 30);
  DECLARE vPedido INT DEFAULT IF(COALESCE(pCodPedido, 0) > 0, pCodPedido,
    (SELECT n.CodPedido FROM Nfce n
       JOIN ConfiguracaoFiscal c ON c.CodEmpresa = n.CodEmpresa AND c.Serie = n.Serie
      WHERE n.CodEmpresa = pCodEmpresa AND n.Numero = pNumero AND n.Estatus <> 'INUTILIZADA'
      LIMIT 1));
  SELECT p.Codigo AS CodPedido, p.Estatus AS EstatusVenda, p.TotalPedido, p.DataFechamento,
         n.Serie, n.Numero, COALESCE(n.ChaveAutorizada, n.Chave) AS Chave, n.Estatus, n.TpEmis, n.TpAmb,
         n.Protocolo, n.DataAutorizacao, n.ProtocoloCancelamento, n.DataCancelamento,
         vPrazo AS PrazoCancelamento,
         CAST(n.DataAutorizacao IS NOT NULL AND NOW() <= n.DataAutorizacao + INTERVAL vPrazo MINUTE
              AS SIGNED) AS DentroPrazo
    FROM PedidoVenda p
    LEFT JOIN Nfce n ON n.Codigo = (SELECT MAX(x.Codigo) FROM Nfce x
                                     WHERE x.CodEmpresa = p.CodEmpresa AND x.CodPedido = p.Codigo
                                       AND x.Estatus <> 'INUTILIZADA')
   WHERE vOk = 1 AND p.CodEmpresa = pCodEmpresa AND p.Codigo = vPedido;
END$$

-- Records the cancellation the state's service registered for the note of closed sale pCodPedido:
-- the note becomes 'CANCELADA' with the event's protocol, its retEvento as received, when it was
-- registered and the justification; the sale becomes 'CANCELADO' (so that no register total, no
-- closing and no sales report counts it, and the cancelled-sales report lists it) with who
-- operated (pOperador), the manager who consented (pGerente) and the justification; and its items
-- go back to stock, one ledger row 'DV' each, in the lock order of sp_BaixaEstoque. Calling it
-- again for a note already cancelled changes nothing: stock is returned once.
-- Refused: no note, a note that is not authorised, a sale that is not closed, an invalid consent.
CREATE OR REPLACE PROCEDURE SP_CancelarNfce(
  pCodPedido INT, pProtocolo VARCHAR(20), pXmlEvento MEDIUMTEXT, pDataEvento DATETIME,
  pJustificativa VARCHAR(255), pOperador INT, pGerente INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
corpo: BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vVenda VARCHAR(10);
  DECLARE vBaixado TINYINT;
  DECLARE vNota INT;
  DECLARE vEstatus VARCHAR(12);
  DECLARE vUsuario VARCHAR(100);
  DECLARE vJust VARCHAR(255) DEFAULT TRIM(COALESCE(pJustificativa, ''));
  DECLARE vProduto INT;
  DECLARE vVendido INT;
  DECLARE vFim TINYINT DEFAULT 0;
  DECLARE cProdutos CURSOR FOR
    SELECT Produto, SUM(Quantidade) FROM ItemPedidoVenda
     WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido
     GROUP BY Produto ORDER BY Produto;
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET vFim = 1;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  CALL sp_ValidarAutorizacao(pGerente, vJust, pCodEmpresa);
  IF CHAR_LENGTH(vJust) < 15 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A justificativa deve ter de 15 a 255 caracteres.';
  END IF;
  IF COALESCE(pXmlEvento, '') = '' OR COALESCE(pProtocolo, '') NOT REGEXP '^[0-9]{0,20}$' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Resposta do evento de cancelamento inválida.';
  END IF;
  IF vTx THEN START TRANSACTION; END IF;
  -- the sale first, then its note, then the products (as the write-off takes them)
  SELECT Estatus, EstoqueBaixado INTO vVenda, vBaixado FROM PedidoVenda
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodPedido FOR UPDATE;
  SELECT Codigo, Estatus INTO vNota, vEstatus FROM Nfce
   WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido AND Estatus <> 'INUTILIZADA'
   ORDER BY Codigo DESC LIMIT 1 FOR UPDATE;
  IF vVenda IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Venda não encontrada.';
  ELSEIF vNota IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Esta venda não tem NFC-e.';
  END IF;
  IF vEstatus = 'CANCELADA' AND vVenda = 'CANCELADO' THEN
    IF vTx THEN COMMIT; END IF;
    LEAVE corpo;
  END IF;
  IF vEstatus NOT IN ('AUTORIZADA', 'CANCELADA') THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A NFC-e desta venda não está autorizada.';
  ELSEIF vVenda <> 'FECHADO' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A venda não está fechada.';
  END IF;
  IF vBaixado = 1 THEN
    SELECT Nome INTO vUsuario FROM Usuario WHERE CodEmpresa = pCodEmpresa AND Codigo = pOperador;
    SET vFim = 0;
    OPEN cProdutos;
    produtos: LOOP
      FETCH cProdutos INTO vProduto, vVendido;
      IF vFim THEN
        LEAVE produtos;
      END IF;
      UPDATE Produto SET Quantidade = Quantidade + vVendido
       WHERE CodEmpresa = pCodEmpresa AND Codigo = vProduto;
    END LOOP;
    CLOSE cProdutos;
    INSERT INTO Kardex (CodEmpresa, Produto, CodigoBarras, Tipo, Quantidade, NF, Motivo, Usuario, Pedido)
    SELECT CodEmpresa, Produto, CodBarras, 'DV', Quantidade, pCodPedido, 'Cancelamento da NFC-e',
           COALESCE(vUsuario, ''), pCodPedido
      FROM ItemPedidoVenda
     WHERE CodEmpresa = pCodEmpresa AND CodPedido = pCodPedido
     ORDER BY CodItem;
  END IF;
  UPDATE PedidoVenda
     SET Estatus = 'CANCELADO', EstoqueBaixado = 0, DataCancelamento = NOW(),
         OperadorCancelamento = IF(COALESCE(pOperador, 0) > 0, pOperador, Vendedor),
         GerenteCancelamento = pGerente, MotivoCancelamento = vJust
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodPedido;
  UPDATE Nfce
     SET Estatus = 'CANCELADA', ProtocoloCancelamento = NULLIF(pProtocolo, ''),
         EventoCancelamentoXml = pXmlEvento, DataCancelamento = COALESCE(pDataEvento, NOW()),
         JustificativaCancelamento = vJust
   WHERE Codigo = vNota;
  IF vTx THEN COMMIT; END IF;
END$$

-- The numbers to be voided, by series and number: taken ('RESERVADA') and either failed (a reason
-- recorded) or taken more than pMinutos minutes ago without a note, and the notes the service
-- rejected ('REJEITADA'), whose numbers were never used.
CREATE OR REPLACE PROCEDURE SP_ConsultaNumerosInutilizar(pMinutos INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT Serie, Numero, CodPedido, Criado, Estatus,
         COALESCE(Motivo, IF(Estatus = 'REJEITADA', CONCAT('Rejeitada (', COALESCE(CStat, 0), ')'),
                             'Sem documento')) AS Motivo
    FROM Nfce
   WHERE vOk = 1 AND CodEmpresa = pCodEmpresa
     AND (Estatus = 'REJEITADA'
          OR (Estatus = 'RESERVADA'
              AND (Motivo IS NOT NULL
                   OR Criado < NOW() - INTERVAL GREATEST(COALESCE(pMinutos, 0), 0) MINUTE)))
   ORDER BY Serie, Numero;
END$$

-- Raises unless numbers pInicial to pFinal of series pSerie may be voided: a range within the
-- numbers the series has handed out, not voided before, holding no note that was authorised,
-- denied, cancelled, signed and awaiting the service's answer or pending in contingency, and no
-- number a till has just taken (less than 10 minutes ago, without a failure recorded).
CREATE OR REPLACE PROCEDURE sp_ValidarFaixaInutilizacao(pSerie INT, pInicial INT, pFinal INT,
                                                        pCodEmpresa INT)
COMMENT 'interno'
BEGIN
  DECLARE vProximo INT;
  DECLARE vNumero INT;
  DECLARE vEstatus VARCHAR(12);
  DECLARE vMsg VARCHAR(255);
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  IF pSerie IS NULL OR pSerie NOT BETWEEN 0 AND 999 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Série inválida: de 0 a 999.';
  END IF;
  IF pInicial IS NULL OR pFinal IS NULL OR pInicial < 1 OR pFinal < pInicial OR pFinal > 999999999 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Faixa de números inválida: o inicial não pode passar do final.';
  END IF;
  SELECT Proximo INTO vProximo FROM NumeracaoNfce WHERE CodEmpresa = pCodEmpresa AND Serie = pSerie;
  IF vProximo IS NULL OR pFinal >= vProximo THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A faixa passa do último número usado na série.';
  END IF;
  IF EXISTS (SELECT 1 FROM InutilizacaoNfce
              WHERE CodEmpresa = pCodEmpresa AND Serie = pSerie
                AND NumeroInicial <= pFinal AND NumeroFinal >= pInicial) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A faixa contém números já inutilizados.';
  END IF;
  SELECT Numero, Estatus INTO vNumero, vEstatus FROM Nfce
   WHERE CodEmpresa = pCodEmpresa AND Serie = pSerie AND Numero BETWEEN pInicial AND pFinal
     AND (Estatus IN ('AUTORIZADA', 'DENEGADA', 'CANCELADA', 'CONTINGENCIA', 'EMITIDA')
          OR (Estatus = 'RESERVADA' AND Motivo IS NULL AND Criado >= NOW() - INTERVAL 10 MINUTE))
   ORDER BY Numero LIMIT 1;
  IF vNumero IS NOT NULL THEN
    SET vMsg = CONCAT('O número ', vNumero, ' não pode ser inutilizado: ',
                      CASE vEstatus
                        WHEN 'AUTORIZADA' THEN 'sua NFC-e foi autorizada.'
                        WHEN 'DENEGADA' THEN 'sua NFC-e foi denegada.'
                        WHEN 'CANCELADA' THEN 'sua NFC-e foi cancelada.'
                        WHEN 'CONTINGENCIA' THEN 'sua NFC-e está pendente em contingência.'
                        WHEN 'EMITIDA' THEN 'sua NFC-e aguarda a resposta da SEFAZ.'
                        ELSE 'um caixa acabou de reservá-lo.'
                      END);
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = vMsg;
  END IF;
END$$

-- Whether numbers pInicial to pFinal of series pSerie may be voided; raises the reason when not
-- (sp_ValidarFaixaInutilizacao). Asked before the voiding is sent to the state's service.
CREATE OR REPLACE PROCEDURE SP_VerificarInutilizacaoNfce(pSerie INT, pInicial INT, pFinal INT,
                                                         pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  CALL sp_ValidarFaixaInutilizacao(pSerie, pInicial, pFinal, pCodEmpresa);
END$$

-- Records the voiding the state's service registered (cStat 102) of numbers pInicial to pFinal of
-- series pSerie: a row of InutilizacaoNfce with the justification, the protocol, the retInutNFe as
-- received and the user who asked, and the range's numbers that were taken without a note in use
-- ('RESERVADA', 'REJEITADA') become 'INUTILIZADA'; the series' counter moves past the range. The
-- state's word stands: a number issued in the meantime keeps its note. Refused: an invalid range, justification or answer, or a range already
-- recorded.
CREATE OR REPLACE PROCEDURE SP_InutilizarNfce(
  pSerie INT, pInicial INT, pFinal INT, pJustificativa VARCHAR(255), pProtocolo VARCHAR(20),
  pXml MEDIUMTEXT, pUsuario INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vJust VARCHAR(255) DEFAULT TRIM(COALESCE(pJustificativa, ''));
  DECLARE vCodigo INT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION
  BEGIN
    IF vTx THEN ROLLBACK; END IF;
    RESIGNAL;
  END;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCodCnpj);
  IF pSerie IS NULL OR pSerie NOT BETWEEN 0 AND 999 OR pInicial IS NULL OR pFinal IS NULL
     OR pInicial < 1 OR pFinal < pInicial OR pFinal > 999999999 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Faixa de números inválida: o inicial não pode passar do final.';
  END IF;
  IF CHAR_LENGTH(vJust) < 15 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A justificativa deve ter de 15 a 255 caracteres.';
  END IF;
  IF COALESCE(pProtocolo, '') NOT REGEXP '^[0-9]{1,20}$' OR COALESCE(pXml, '') = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Resposta da inutilização inválida.';
  END IF;
  IF NOT EXISTS (SELECT 1 FROM Usuario WHERE CodEmpresa = pCodEmpresa AND Codigo = pUsuario
                                         AND Gerente = 1 AND Ativo = 1) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Somente um gerente pode inutilizar números.';
  END IF;
  IF vTx THEN START TRANSACTION; END IF;
  -- the series' counter, as a till taking a number locks it
  SELECT Proximo INTO vCodigo FROM NumeracaoNfce
   WHERE CodEmpresa = pCodEmpresa AND Serie = pSerie FOR UPDATE;
  IF EXISTS (SELECT 1 FROM InutilizacaoNfce
              WHERE CodEmpresa = pCodEmpresa AND Serie = pSerie
                AND NumeroInicial <= pFinal AND NumeroFinal >= pInicial) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'A faixa contém números já inutilizados.';
  END IF;
  INSERT INTO InutilizacaoNfce (CodEmpresa, Serie, NumeroInicial, NumeroFinal, Justificativa, Protocolo,
                                RetornoXml, Usuario)
  VALUES (pCodEmpresa, pSerie, pInicial, pFinal, vJust, pProtocolo, pXml, pUsuario);
  SET vCodigo = LAST_INSERT_ID();
  -- a voided number is never handed out afterwards
  UPDATE NumeracaoNfce SET Proximo = GREATEST(Proximo, pFinal + 1)
   WHERE CodEmpresa = pCodEmpresa AND Serie = pSerie;
  UPDATE Nfce SET Estatus = 'INUTILIZADA', CodInutilizacao = vCodigo
   WHERE CodEmpresa = pCodEmpresa AND Serie = pSerie AND Numero BETWEEN pInicial AND pFinal
     AND Estatus IN ('RESERVADA', 'REJEITADA');
  IF vTx THEN COMMIT; END IF;
END$$
DELIMITER ;
