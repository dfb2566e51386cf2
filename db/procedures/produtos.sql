DELIMITER $$
-- ---------------------------------------------------------------------------------------------
-- Helpers shared by the catalogue, stock and register procedures.
-- ---------------------------------------------------------------------------------------------

-- The program sends "no date" either as NULL or as its zero date (30/12/1899): both become NULL.
CREATE OR REPLACE FUNCTION fn_DataOuNula(pData DATETIME)
RETURNS DATETIME DETERMINISTIC NO SQL
BEGIN
  RETURN IF(pData IS NULL OR pData < '1900-01-01', NULL, pData);
END$$

-- Resolves a barcode read at the till, the stock movement or the stock count to the product and
-- the packaging it names. A packaging's own barcode comes first; a product's own barcode
-- (Produto.CodigoBarras) also resolves, as a single unit (factor 1, no discount), when no
-- packaging carries it. Inactive products do not resolve. oProduto is NULL when nothing matched.
-- Both look-ups go through a unique index of (CodEmpresa, CodigoBarras).
CREATE OR REPLACE PROCEDURE sp_ResolverCodBarras(pCodEmpresa INT, pCodBarras VARCHAR(255),
  OUT oProduto INT, OUT oFator INT, OUT oDesconto DECIMAL(18,4), OUT oEmbalagem VARCHAR(10))
COMMENT 'interno'
BEGIN
  DECLARE CONTINUE HANDLER FOR NOT FOUND BEGIN END;
  SET oProduto = NULL, oFator = NULL, oDesconto = NULL, oEmbalagem = NULL;
  IF pCodBarras IS NOT NULL AND pCodBarras <> '' THEN
    SELECT e.Produto, e.Fator, e.Desconto, e.Embalagem
      INTO oProduto, oFator, oDesconto, oEmbalagem
      FROM ProdutoEmbalagem e
      JOIN Produto p ON p.CodEmpresa = e.CodEmpresa AND p.Codigo = e.Produto
     WHERE e.CodEmpresa = pCodEmpresa AND e.CodigoBarras = pCodBarras AND p.Situacao = 'A';
    IF oProduto IS NULL
       AND NOT EXISTS (SELECT 1 FROM ProdutoEmbalagem
                        WHERE CodEmpresa = pCodEmpresa AND CodigoBarras = pCodBarras) THEN
      SELECT Codigo, 1, 0, unidade
        INTO oProduto, oFator, oDesconto, oEmbalagem
        FROM Produto
       WHERE CodEmpresa = pCodEmpresa AND CodigoBarras = pCodBarras AND Situacao = 'A';
    END IF;
  END IF;
END$$

-- Raises unless a product's own barcode is free for product pProduto (0 for a new product): no
-- other product and no packaging of another product of the company may carry it.
CREATE OR REPLACE PROCEDURE sp_ValidarCodBarrasProduto(pCodEmpresa INT, pCodBarras VARCHAR(50), pProduto INT)
COMMENT 'interno'
BEGIN
  IF pCodBarras IS NOT NULL AND (
       EXISTS (SELECT 1 FROM Produto
                WHERE CodEmpresa = pCodEmpresa AND CodigoBarras = pCodBarras AND Codigo <> pProduto)
    OR EXISTS (SELECT 1 FROM ProdutoEmbalagem
                WHERE CodEmpresa = pCodEmpresa AND CodigoBarras = pCodBarras AND Produto <> pProduto)) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código de barras já cadastrado em outro produto.';
  END IF;
END$$

-- Checks the values shared by the product insert and update.
CREATE OR REPLACE PROCEDURE sp_ValidarProduto(pCodEmpresa INT, pDescricao VARCHAR(150),
  pSituacao VARCHAR(10), pCusto DECIMAL(18,4), pMargem DECIMAL(18,4), pCustoFinal DECIMAL(18,4),
  pCodFornec INT)
COMMENT 'interno'
BEGIN
  IF TRIM(IFNULL(pDescricao, '')) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe a descrição do produto.';
  END IF;
  IF pSituacao IS NULL OR pSituacao NOT IN ('A', 'I') THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Situação do produto inválida (A ou I).';
  END IF;
  IF IFNULL(pCusto, 0) < 0 OR IFNULL(pCustoFinal, 0) < 0 OR IFNULL(pMargem, 0) < -100 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Custo ou margem inválidos.';
  END IF;
  IF IFNULL(pCodFornec, 0) <> 0
     AND NOT EXISTS (SELECT 1 FROM Fornecedor WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodFornec) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Fornecedor não encontrado.';
  END IF;
END$$

-- ---------------------------------------------------------------------------------------------
-- Products
-- ---------------------------------------------------------------------------------------------

-- Registers a product. Quantidade is its opening stock, booked in the ledger as type 'I'. A
-- barcode given here is the product's own barcode (sold as a single unit while no packaging
-- carries it). An empty unit becomes "UN"; an empty registration date becomes today.
-- The new code is kept in the session variable @ProdutoCadastrado, by which SP_ConsultarProduto
-- puts the product this connection registered last at the top of the list.
CREATE OR REPLACE PROCEDURE SP_InserirProduto(
  pDescricao VARCHAR(150), pValorCusto DECIMAL(18,4), pMargem DECIMAL(18,4), pSituacao VARCHAR(10),
  pcaminhoImagem VARCHAR(500), pQuantidade INT, pCodigoBarras VARCHAR(50),
  pDataUltCompra DATETIME, punidade VARCHAR(10), pCodFornec INT,
  pPrateleira INT, pMaximo INT, pMinimo INT, pipi DECIMAL(18,4),
  picm DECIMAL(18,4), pncm VARCHAR(20), ppeso DECIMAL(18,4), pcsosn VARCHAR(10), pcfop INT,
  pICMSCST DECIMAL(18,4), pICMSPICMS DECIMAL(18,4),
  pICMSVICMS DECIMAL(18,4), pIPICST DECIMAL(18,4), pIPIVBC DECIMAL(18,4), pIPIVIPI DECIMAL(18,4),
  pPISCST DECIMAL(18,4), pPISVBC DECIMAL(18,4),
  pPISPPIS DECIMAL(18,4), pPISVPIS DECIMAL(18,4), pCOFINSCST DECIMAL(18,4),
  pCOFINSVBC DECIMAL(18,4), pCOFINSPCOFINS DECIMAL(18,4), pCOFINSVCOFINS DECIMAL(18,4),
  pCEST VARCHAR(20), pDataCadastro DATETIME,
  pCategoria VARCHAR(100), pCST VARCHAR(10), pAliquotaIcms DECIMAL(18,4), pAliquotaIPI DECIMAL(18,4),
  pAliquotaPIS DECIMAL(18,4),
  pAliquotaCOFINS DECIMAL(18,4), pDataAtualizacao DATETIME, pFrete DECIMAL(18,4),
  pSeguro DECIMAL(18,4), pOutraDesp DECIMAL(18,4), pRedBcIcms DECIMAL(18,4), pBcIcms DECIMAL(18,4),
  pImpFederal DECIMAL(18,4), pDespExtra DECIMAL(18,4), pCustoFinal DECIMAL(18,4),
  pCodEmpresa INT, pCnpjEmp VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vCodBarras VARCHAR(50) DEFAULT NULLIF(TRIM(IFNULL(pCodigoBarras, '')), '');
  DECLARE vProduto INT;
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN IF vTx THEN ROLLBACK; END IF; RESIGNAL; END;

  CALL sp_ValidarEmpresa(pCodEmpresa, pCnpjEmp);
  CALL sp_ValidarProduto(pCodEmpresa, pDescricao, pSituacao, pValorCusto, pMargem, pCustoFinal, pCodFornec);
  IF IFNULL(pQuantidade, 0) < 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Estoque inicial não pode ser negativo.';
  END IF;

  IF vTx THEN START TRANSACTION; END IF;
  CALL sp_ValidarCodBarrasProduto(pCodEmpresa, vCodBarras, 0);
  INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, unidade, Situacao, Quantidade,
         Custo, Margem, CustoFinal, caminhoImagem, CodFornec, Prateleira, Maximo, Minimo, Categoria,
         DataUltCompra, DataCadastro, DataAtualizacao,
         ipi, icm, ncm, peso, csosn, cfop, CEST, CST,
         ICMSCST, ICMSPICMS, ICMSVICMS, IPICST, IPIVBC, IPIVIPI, PISCST, PISVBC, PISPPIS, PISVPIS,
         COFINSCST, COFINSVBC, COFINSPCOFINS, COFINSVCOFINS,
         AliquotaIcms, AliquotaIPI, AliquotaPIS, AliquotaCOFINS, RedBcIcms, BcIcms, ImpFederal,
         Frete, Seguro, OutraDesp, DespExtra)
  VALUES (pCodEmpresa, TRIM(pDescricao), vCodBarras, IFNULL(NULLIF(TRIM(punidade), ''), 'UN'),
         pSituacao, IFNULL(pQuantidade, 0),
         IFNULL(pValorCusto, 0), IFNULL(pMargem, 0), IFNULL(pCustoFinal, 0),
         IFNULL(pcaminhoImagem, ''), NULLIF(pCodFornec, 0), IFNULL(pPrateleira, 0),
         IFNULL(pMaximo, 0), IFNULL(pMinimo, 0), IFNULL(pCategoria, ''),
         fn_DataOuNula(pDataUltCompra), IFNULL(fn_DataOuNula(pDataCadastro), CURDATE()),
         IFNULL(fn_DataOuNula(pDataAtualizacao), NOW()),
         IFNULL(pipi, 0), IFNULL(picm, 0), IFNULL(pncm, ''), IFNULL(ppeso, 0), IFNULL(pcsosn, ''),
         IFNULL(pcfop, 0), IFNULL(pCEST, ''), IFNULL(pCST, ''),
         IFNULL(pICMSCST, 0), IFNULL(pICMSPICMS, 0), IFNULL(pICMSVICMS, 0), IFNULL(pIPICST, 0),
         IFNULL(pIPIVBC, 0), IFNULL(pIPIVIPI, 0), IFNULL(pPISCST, 0), IFNULL(pPISVBC, 0),
         IFNULL(pPISPPIS, 0), IFNULL(pPISVPIS, 0),
         IFNULL(pCOFINSCST, 0), IFNULL(pCOFINSVBC, 0), IFNULL(pCOFINSPCOFINS, 0), IFNULL(pCOFINSVCOFINS, 0),
         IFNULL(pAliquotaIcms, 0), IFNULL(pAliquotaIPI, 0), IFNULL(pAliquotaPIS, 0),
         IFNULL(pAliquotaCOFINS, 0), IFNULL(pRedBcIcms, 0), IFNULL(pBcIcms, 0), IFNULL(pImpFederal, 0),
         IFNULL(pFrete, 0), IFNULL(pSeguro, 0), IFNULL(pOutraDesp, 0), IFNULL(pDespExtra, 0));
  SET vProduto = LAST_INSERT_ID();
  IF IFNULL(pQuantidade, 0) > 0 THEN
    INSERT INTO Kardex (CodEmpresa, Produto, CodigoBarras, Tipo, Quantidade, Motivo)
    VALUES (pCodEmpresa, vProduto, IFNULL(vCodBarras, ''), 'I', pQuantidade, 'Estoque inicial');
  END IF;
  IF vTx THEN COMMIT; END IF;
  SET @ProdutoCadastrado = vProduto;
END$$

-- Changes a product. The book stock is not changed here (Quantidade is ignored: stock moves only
-- through the ledger). The product screen sends the barcode and the unit empty: an empty
-- barcode or unit keeps the stored one.
CREATE OR REPLACE PROCEDURE SP_AlterarProduto(
  pDescricao VARCHAR(150), pCodigoBarras VARCHAR(50), pQuantidade INT, pDataUltCompra DATETIME,
  punidade VARCHAR(10), pValorCusto DOUBLE, pMargem DOUBLE, pCodFornec INT, pPrateleira INT,
  pMaximo INT, pMinimo INT, pipi DOUBLE,
  picm DOUBLE, pncm VARCHAR(20), ppeso DOUBLE, pcsosn VARCHAR(10), pcfop INT, pICMSCST DOUBLE,
  pICMSPICMS DOUBLE, pICMSVICMS DOUBLE, pIPICST DOUBLE, pIPIVBC DOUBLE, pIPIVIPI DOUBLE,
  pPISCST DOUBLE, pPISVBC DOUBLE, pPISPPIS DOUBLE, pPISVPIS DOUBLE, pCOFINSCST DOUBLE,
  pCOFINSVBC DOUBLE, pCOFINSPCOFINS DOUBLE, pCOFINSVCOFINS DOUBLE, pCEST VARCHAR(20),
  pSituacao VARCHAR(10), pcaminhoImagem VARCHAR(500), pDataCadastro DATETIME, pCategoria VARCHAR(100),
  pCST VARCHAR(10), pAliquotaIcms DOUBLE, pAliquotaIPI DOUBLE, pAliquotaPIS DOUBLE,
  pAliquotaCOFINS DOUBLE, pDataAtualizacao DATETIME, pCodigo INT, pFrete DECIMAL(18,4),
  pSeguro DECIMAL(18,4), pOutraDesp DECIMAL(18,4), pRedBcIcms DECIMAL(18,4), pBcIcms DECIMAL(18,4),
  pImpFederal DECIMAL(18,4), pDespExtra DECIMAL(18,4), pCustoFinal DECIMAL(18,4),
  pCodEmpresa INT, pCnpjEmp VARCHAR(18))
BEGIN
  DECLARE vTx TINYINT DEFAULT (@@in_transaction = 0);
  DECLARE vCodBarras VARCHAR(50) DEFAULT NULLIF(TRIM(IFNULL(pCodigoBarras, '')), '');
  DECLARE vCusto DECIMAL(18,4) DEFAULT ROUND(IFNULL(pValorCusto, 0), 4);
  DECLARE vMargem DECIMAL(18,4) DEFAULT ROUND(IFNULL(pMargem, 0), 4);
  DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN IF vTx THEN ROLLBACK; END IF; RESIGNAL; END;

  CALL sp_ValidarEmpresa(pCodEmpresa, pCnpjEmp);
  CALL sp_ValidarProduto(pCodEmpresa, pDescricao, pSituacao, vCusto, vMargem, pCustoFinal, pCodFornec);

  IF vTx THEN START TRANSACTION; END IF;
  IF NOT EXISTS (SELECT 1 FROM Produto WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não encontrado.';
  END IF;
  CALL sp_ValidarCodBarrasProduto(pCodEmpresa, vCodBarras, pCodigo);
  UPDATE Produto
     SET Descricao = TRIM(pDescricao),
         CodigoBarras = IFNULL(vCodBarras, CodigoBarras),
         unidade = IFNULL(NULLIF(TRIM(punidade), ''), unidade),
         Situacao = pSituacao,
         Custo = vCusto, Margem = vMargem, CustoFinal = IFNULL(pCustoFinal, 0),
         caminhoImagem = IFNULL(pcaminhoImagem, ''), CodFornec = NULLIF(pCodFornec, 0),
         Prateleira = IFNULL(pPrateleira, 0), Maximo = IFNULL(pMaximo, 0), Minimo = IFNULL(pMinimo, 0),
         Categoria = IFNULL(pCategoria, ''),
         DataUltCompra = fn_DataOuNula(pDataUltCompra), DataCadastro = fn_DataOuNula(pDataCadastro),
         DataAtualizacao = IFNULL(fn_DataOuNula(pDataAtualizacao), NOW()),
         ipi = ROUND(IFNULL(pipi, 0), 4), icm = ROUND(IFNULL(picm, 0), 4), ncm = IFNULL(pncm, ''),
         peso = ROUND(IFNULL(ppeso, 0), 4), csosn = IFNULL(pcsosn, ''), cfop = IFNULL(pcfop, 0),
         CEST = IFNULL(pCEST, ''), CST = IFNULL(pCST, ''),
         ICMSCST = ROUND(IFNULL(pICMSCST, 0), 4), ICMSPICMS = ROUND(IFNULL(pICMSPICMS, 0), 4),
         ICMSVICMS = ROUND(IFNULL(pICMSVICMS, 0), 4), IPICST = ROUND(IFNULL(pIPICST, 0), 4),
         IPIVBC = ROUND(IFNULL(pIPIVBC, 0), 4), IPIVIPI = ROUND(IFNULL(pIPIVIPI, 0), 4),
         PISCST = ROUND(IFNULL(pPISCST, 0), 4), PISVBC = ROUND(IFNULL(pPISVBC, 0), 4),
         PISPPIS = ROUND(IFNULL(pPISPPIS, 0), 4), PISVPIS = ROUND(IFNULL(pPISVPIS, 0), 4),
         COFINSCST = ROUND(IFNULL(pCOFINSCST, 0), 4), COFINSVBC = ROUND(IFNULL(pCOFINSVBC, 0), 4),
         COFINSPCOFINS = ROUND(IFNULL(pCOFINSPCOFINS, 0), 4),
         COFINSVCOFINS = ROUND(IFNULL(pCOFINSVCOFINS, 0), 4),
         AliquotaIcms = ROUND(IFNULL(pAliquotaIcms, 0), 4), AliquotaIPI = ROUND(IFNULL(pAliquotaIPI, 0), 4),
         AliquotaPIS = ROUND(IFNULL(pAliquotaPIS, 0), 4),
         AliquotaCOFINS = ROUND(IFNULL(pAliquotaCOFINS, 0), 4),
         RedBcIcms = IFNULL(pRedBcIcms, 0), BcIcms = IFNULL(pBcIcms, 0), ImpFederal = IFNULL(pImpFederal, 0),
         Frete = IFNULL(pFrete, 0), Seguro = IFNULL(pSeguro, 0), OutraDesp = IFNULL(pOutraDesp, 0),
         DespExtra = IFNULL(pDespExtra, 0)
   WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
  IF vTx THEN COMMIT; END IF;
END$$

-- Every product of the company (active and inactive). The product screen and the packaging
-- screen opened right after a new product was saved take the first row of the reloaded list as
-- the product that receives the packagings typed next: so the product this connection registered
-- last comes first (another till registering one meanwhile does not displace it), then the others
-- from the newest.
CREATE OR REPLACE PROCEDURE SP_ConsultarProduto(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT Codigo, Descricao, Custo, Margem, PrecoVenda, Situacao, DataUltCompra,
         IFNULL(CodFornec, 0) AS CodFornec, Prateleira, Maximo, Minimo, ipi, icm, ncm, peso, csosn,
         cfop, ICMSCST, ICMSPICMS, ICMSVICMS, IPICST, IPIVBC, IPIVIPI, PISCST, PISVBC, PISPPIS,
         PISVPIS, COFINSCST, COFINSVBC, COFINSPCOFINS, COFINSVCOFINS, CEST, DataCadastro, Categoria,
         CST, AliquotaIcms, AliquotaIPI, AliquotaPIS, AliquotaCOFINS, Frete, Seguro, OutraDesp,
         DespExtra, CustoFinal, ImpFederal, RedBcIcms, BcIcms, caminhoImagem,
         IFNULL(CodigoBarras, '') AS CodigoBarras, unidade, Quantidade, DataAtualizacao
    FROM Produto
   WHERE vOk = 1 AND CodEmpresa = pCodEmpresa
   ORDER BY Codigo = IFNULL(@ProdutoCadastrado, 0) DESC, Codigo DESC;
END$$

-- The text typed by the operator as the beginning of a LIKE pattern: its wildcards match themselves.
CREATE OR REPLACE FUNCTION fn_PrefixoLike(pTexto VARCHAR(150))
RETURNS VARCHAR(310) DETERMINISTIC NO SQL
BEGIN
  RETURN CONCAT(REPLACE(REPLACE(REPLACE(IFNULL(pTexto, ''), '\\', '\\\\'), '%', '\\%'), '_', '\\_'), '%');
END$$

-- One page of SP_ConsultarProduto's list, in its order (the product this connection registered
-- last first, then by code from the highest), for catalogues too long to be read at once. Every
-- page is read from an index: the product key, and for a search the description index. pModo: 0 the list's first page; 1 the page after product pCodigo; 2 from product pCodigo
-- on; 3 from the first product whose description begins with pTexto (no row when none); 4 the
-- list's last page; 5 the page that ends just before product pCodigo (none before the first).
-- pLimite rows at most.
CREATE OR REPLACE PROCEDURE SP_ConsultarProdutoPagina(pCodEmpresa INT, pCodCnpj VARCHAR(18), pModo INT,
  pCodigo INT, pTexto VARCHAR(150), pLimite INT)
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  DECLARE vLimite INT DEFAULT LEAST(GREATEST(IFNULL(pLimite, 1), 1), 10000);
  DECLARE vPadrao VARCHAR(310) DEFAULT fn_PrefixoLike(pTexto);
  -- the product shown first, when it is one of the company's
  DECLARE vPrimeiro INT DEFAULT (SELECT Codigo FROM Produto
                                  WHERE CodEmpresa = pCodEmpresa AND Codigo = @ProdutoCadastrado);
  DECLARE vComPrimeiro TINYINT DEFAULT 0; -- the page starts with vPrimeiro
  DECLARE vAte INT DEFAULT NULL;          -- then the other products with codes up to vAte
  DECLARE vAcima INT DEFAULT -2147483648; -- and above vAcima
  DECLARE vUltima INT DEFAULT vLimite - 1;
  CASE pModo
    WHEN 0 THEN SET vComPrimeiro = 1, vAte = 2147483647;
    WHEN 1 THEN SET vAte = IF(pCodigo <=> vPrimeiro, 2147483647, pCodigo - 1);
    WHEN 2 THEN
      IF pCodigo <=> vPrimeiro THEN
        SET vComPrimeiro = 1, vAte = 2147483647;
      ELSEIF EXISTS (SELECT 1 FROM Produto WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo) THEN
        SET vAte = pCodigo;
      END IF;
    WHEN 3 THEN
      -- As the screens match the rows they hold: letter case ignored, accents kept ("AGU" finds
      -- "AGUA", not "ÁGUA"). The column's collation ignores accents too, so the index is read with
      -- LIKE and its rows are kept by the accent-sensitive LIKE.
      IF EXISTS (SELECT 1 FROM Produto WHERE CodEmpresa = pCodEmpresa AND Codigo = vPrimeiro
                    AND Descricao LIKE vPadrao
                    AND Descricao COLLATE utf8mb4_uca1400_as_ci LIKE vPadrao COLLATE utf8mb4_uca1400_as_ci) THEN
        SET vComPrimeiro = 1, vAte = 2147483647;
      ELSE
        -- A common beginning is met among the highest codes (a bounded walk down the key); a rarer
        -- one is read from the description index, where its matches are few. The optimizer, left to
        -- itself, walks the key also when the matches are all far down it.
        SET vAte = (SELECT MAX(t.Codigo)
                      FROM (SELECT Codigo, Descricao FROM Produto
                             WHERE CodEmpresa = pCodEmpresa AND NOT Codigo <=> vPrimeiro
                             ORDER BY Codigo DESC LIMIT 500) t
                     WHERE t.Descricao LIKE vPadrao
                       AND t.Descricao COLLATE utf8mb4_uca1400_as_ci LIKE vPadrao COLLATE utf8mb4_uca1400_as_ci);
        IF vAte IS NULL THEN
          SET vAte = (SELECT MAX(Codigo) FROM Produto FORCE INDEX (ix_Produto_Descricao)
                       WHERE CodEmpresa = pCodEmpresa AND Descricao LIKE vPadrao
                         AND Descricao COLLATE utf8mb4_uca1400_as_ci LIKE vPadrao COLLATE utf8mb4_uca1400_as_ci
                         AND NOT Codigo <=> vPrimeiro);
        END IF;
      END IF;
    WHEN 4 THEN
      SET vAte = IFNULL((SELECT Codigo FROM Produto WHERE CodEmpresa = pCodEmpresa AND NOT Codigo <=> vPrimeiro
                          ORDER BY Codigo LIMIT 1 OFFSET vUltima), 2147483647);
    WHEN 5 THEN
      -- the codes just above pCodigo, up to a page of them; fewer reach the list's start, and the
      -- product shown first comes before them
      IF pCodigo IS NOT NULL AND NOT pCodigo <=> vPrimeiro THEN
        SET vAcima = pCodigo;
        SET vAte = (SELECT Codigo FROM Produto
                     WHERE CodEmpresa = pCodEmpresa AND Codigo > pCodigo AND NOT Codigo <=> vPrimeiro
                     ORDER BY Codigo LIMIT 1 OFFSET vUltima);
        IF vAte IS NULL THEN
          SET vComPrimeiro = 1, vAte = 2147483647;
        END IF;
      END IF;
    ELSE SET vAte = NULL;
  END CASE;
  SELECT p.Codigo, p.Descricao, p.Custo, p.Margem, p.PrecoVenda, p.Situacao, p.DataUltCompra,
         IFNULL(p.CodFornec, 0) AS CodFornec, p.Prateleira, p.Maximo, p.Minimo, p.ipi, p.icm, p.ncm,
         p.peso, p.csosn, p.cfop, p.ICMSCST, p.ICMSPICMS, p.ICMSVICMS, p.IPICST, p.IPIVBC, p.IPIVIPI,
         p.PISCST, p.PISVBC, p.PISPPIS, p.PISVPIS, p.COFINSCST, p.COFINSVBC, p.COFINSPCOFINS,
         p.COFINSVCOFINS, p.CEST, p.DataCadastro, p.Categoria, p.CST, p.AliquotaIcms, p.AliquotaIPI,
         p.AliquotaPIS, p.AliquotaCOFINS, p.Frete, p.Seguro, p.OutraDesp, p.DespExtra, p.CustoFinal,
         p.ImpFederal, p.RedBcIcms, p.BcIcms, p.caminhoImagem,
         IFNULL(p.CodigoBarras, '') AS CodigoBarras, p.unidade, p.Quantidade, p.DataAtualizacao
    FROM Produto p
    JOIN (SELECT Codigo, 1 AS Ordem FROM Produto
           WHERE vComPrimeiro = 1 AND CodEmpresa = pCodEmpresa AND Codigo = vPrimeiro
          UNION ALL
          (SELECT Codigo, 0 FROM Produto
            WHERE CodEmpresa = pCodEmpresa AND Codigo <= vAte AND Codigo > vAcima AND NOT Codigo <=> vPrimeiro
            ORDER BY Codigo DESC LIMIT vLimite)) k ON k.Codigo = p.Codigo
   WHERE vOk = 1
   ORDER BY k.Ordem DESC, p.Codigo DESC
   LIMIT vLimite;
END$$

-- ---------------------------------------------------------------------------------------------
-- Packagings
-- ---------------------------------------------------------------------------------------------

-- Checks a packaging's values; pIdEmbalagem is 0 for a new one.
CREATE OR REPLACE PROCEDURE sp_ValidarEmbalagem(pCodEmpresa INT, pProduto INT, pIdEmbalagem INT,
  pEmbalagem VARCHAR(10), pFator INT, pCodigoBarras VARCHAR(50), pDesconto DECIMAL(18,4))
COMMENT 'interno'
BEGIN
  IF TRIM(IFNULL(pEmbalagem, '')) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe a unidade da embalagem.';
  END IF;
  IF IFNULL(pFator, 0) < 1 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'O fator da embalagem deve ser maior que zero.';
  END IF;
  IF IFNULL(pDesconto, 0) < 0 OR IFNULL(pDesconto, 0) > 100 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Desconto da embalagem deve estar entre 0 e 100%.';
  END IF;
  IF TRIM(IFNULL(pCodigoBarras, '')) = '' THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Informe o código de barras da embalagem.';
  END IF;
  IF EXISTS (SELECT 1 FROM ProdutoEmbalagem
              WHERE CodEmpresa = pCodEmpresa AND CodigoBarras = TRIM(pCodigoBarras)
                AND id_embalagem <> pIdEmbalagem)
     OR EXISTS (SELECT 1 FROM Produto
                 WHERE CodEmpresa = pCodEmpresa AND CodigoBarras = TRIM(pCodigoBarras)
                   AND Codigo <> pProduto) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Código de barras já cadastrado.';
  END IF;
END$$

-- Adds a packaging to product pCodigo.
CREATE OR REPLACE PROCEDURE SP_InserirProdutoEmbalagem(pCodigo INT, pEmbalagem VARCHAR(10),
  pFator INT, pCodigoBarras VARCHAR(50), pCodEmpresa INT, pCnpjEmp VARCHAR(18), pDesconto DECIMAL(18,4))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCnpjEmp);
  IF NOT EXISTS (SELECT 1 FROM Produto WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo) THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Produto não encontrado.';
  END IF;
  CALL sp_ValidarEmbalagem(pCodEmpresa, pCodigo, 0, pEmbalagem, pFator, pCodigoBarras, pDesconto);
  INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto)
  VALUES (pCodEmpresa, pCodigo, TRIM(pEmbalagem), pFator, TRIM(pCodigoBarras), IFNULL(pDesconto, 0));
END$$

-- Changes packaging pCodigo (id_embalagem); it stays with its product.
CREATE OR REPLACE PROCEDURE SP_AlterarProdutoEmbalagem(pCodigo INT, pEmbalagem VARCHAR(10),
  pFator INT, pCodigoBarras VARCHAR(50), pCodEmpresa INT, pCnpjEmp VARCHAR(18), pDesconto DECIMAL(18,4))
BEGIN
  DECLARE vProduto INT DEFAULT NULL;
  CALL sp_ValidarEmpresa(pCodEmpresa, pCnpjEmp);
  SET vProduto = (SELECT Produto FROM ProdutoEmbalagem WHERE CodEmpresa = pCodEmpresa AND id_embalagem = pCodigo);
  IF vProduto IS NULL THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Embalagem não encontrada.';
  END IF;
  CALL sp_ValidarEmbalagem(pCodEmpresa, vProduto, pCodigo, pEmbalagem, pFator, pCodigoBarras, pDesconto);
  UPDATE ProdutoEmbalagem
     SET Embalagem = TRIM(pEmbalagem), Fator = pFator, CodigoBarras = TRIM(pCodigoBarras),
         Desconto = IFNULL(pDesconto, 0)
   WHERE CodEmpresa = pCodEmpresa AND id_embalagem = pCodigo;
END$$

-- Removes packaging pCodigo (id_embalagem). The ledger keeps the barcodes it booked as text.
CREATE OR REPLACE PROCEDURE SP_DeletarProdutoEmbalagem(pCodigo INT, pCodEmpresa INT, pCnpjEmp VARCHAR(18))
BEGIN
  CALL sp_ValidarEmpresa(pCodEmpresa, pCnpjEmp);
  DELETE FROM ProdutoEmbalagem WHERE CodEmpresa = pCodEmpresa AND id_embalagem = pCodigo;
  IF ROW_COUNT() = 0 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Embalagem não encontrada.';
  END IF;
END$$

-- The packagings of product pCodigo in the order they were registered, with the price of one
-- unit under each packaging's discount (Valor).
CREATE OR REPLACE PROCEDURE SP_ConsultarProdutoEmbalagem(pCodigo INT, pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT e.id_embalagem, e.CodigoBarras, e.Embalagem, e.Fator, e.Desconto,
         CAST(ROUND(p.PrecoVenda * (100 - e.Desconto) / 100, 4) AS DECIMAL(18,4)) AS Valor
    FROM ProdutoEmbalagem e
    JOIN Produto p ON p.CodEmpresa = e.CodEmpresa AND p.Codigo = e.Produto
   WHERE vOk = 1 AND e.CodEmpresa = pCodEmpresa AND e.Produto = pCodigo
   ORDER BY e.id_embalagem;
END$$

-- Every sellable barcode of the company (packagings of active products, and active products'
-- own barcodes that no packaging carries), by description. Codigo is the product; Valor is the
-- price of one unit under the packaging's discount. The list is kept ready in EmbalagemPdv (below)
-- and read in its order from one index.
CREATE OR REPLACE PROCEDURE SP_ConsultarEmbPdv(pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  SELECT Codigo, CodigoBarras, Descricao, Embalagem, Valor, Fator, Desconto
    FROM EmbalagemPdv
   WHERE vOk = 1 AND CodEmpresa = pCodEmpresa
   ORDER BY Descricao, Fator, CodigoBarras;
END$$

-- One page of SP_ConsultarEmbPdv's list, in its order (description, factor, barcode: a key of
-- the list), read from the list's index. pModo: 0 the list's first page; 1 the page after the row
-- (pDescricao, pFator, pCodigoBarras); 3 from the first row whose description begins with
-- pDescricao (no row when none); 4 the list's last page; 5 the page that ends just before the row
-- (pDescricao, pFator, pCodigoBarras). pLimite rows at most.
CREATE OR REPLACE PROCEDURE SP_ConsultarEmbPdvPagina(pCodEmpresa INT, pCodCnpj VARCHAR(18), pModo INT,
  pDescricao VARCHAR(150), pFator INT, pCodigoBarras VARCHAR(50), pLimite INT)
BEGIN
  DECLARE vOk TINYINT DEFAULT fn_EmpresaValida(pCodEmpresa, pCodCnpj);
  DECLARE vLimite INT DEFAULT LEAST(GREATEST(IFNULL(pLimite, 1), 1), 10000);
  DECLARE vPadrao VARCHAR(310) DEFAULT fn_PrefixoLike(pDescricao);
  -- the page starts at the key (vDescricao, vFator, vBarras): at it when vIncluir, after it otherwise
  DECLARE vDescricao VARCHAR(150) DEFAULT '';
  DECLARE vFator INT DEFAULT -2147483648;
  DECLARE vBarras VARCHAR(50) DEFAULT '';
  DECLARE vIncluir TINYINT DEFAULT 1;
  DECLARE vPronto TINYINT DEFAULT 1;
  DECLARE vUltima INT DEFAULT vLimite - 1;
  CASE pModo
    WHEN 0 THEN SET vPronto = 1;
    WHEN 1 THEN SET vDescricao = pDescricao, vFator = pFator, vBarras = pCodigoBarras, vIncluir = 0;
    WHEN 3 THEN
      -- letter case ignored, accents kept, as in SP_ConsultarProdutoPagina
      SET vBarras = (SELECT CodigoBarras FROM EmbalagemPdv
                      WHERE CodEmpresa = pCodEmpresa AND Descricao LIKE vPadrao
                        AND Descricao COLLATE utf8mb4_uca1400_as_ci LIKE vPadrao COLLATE utf8mb4_uca1400_as_ci
                      ORDER BY Descricao, Fator, CodigoBarras LIMIT 1);
      SET vPronto = vBarras IS NOT NULL;
    WHEN 4 THEN
      SET vBarras = (SELECT CodigoBarras FROM EmbalagemPdv WHERE CodEmpresa = pCodEmpresa
                      ORDER BY Descricao DESC, Fator DESC, CodigoBarras DESC LIMIT 1 OFFSET vUltima);
      IF vBarras IS NULL THEN SET vBarras = ''; END IF;
    WHEN 5 THEN SET vPronto = 1;
    ELSE SET vPronto = 0;
  END CASE;
  IF pModo = 5 THEN
    -- read backwards along the index from the row, given in the list's order
    SELECT Codigo, CodigoBarras, Descricao, Embalagem, Valor, Fator, Desconto
      FROM (SELECT Codigo, CodigoBarras, Descricao, Embalagem, Valor, Fator, Desconto
              FROM EmbalagemPdv
             WHERE vOk = 1 AND CodEmpresa = pCodEmpresa AND Descricao <= pDescricao
               AND (Descricao < pDescricao OR Fator < pFator
                    OR (Fator = pFator AND CodigoBarras < pCodigoBarras))
             ORDER BY Descricao DESC, Fator DESC, CodigoBarras DESC
             LIMIT vLimite) t
     ORDER BY Descricao, Fator, CodigoBarras;
  ELSE
    IF pModo IN (3, 4) AND vBarras <> '' THEN
      SELECT Descricao, Fator INTO vDescricao, vFator FROM EmbalagemPdv
       WHERE CodEmpresa = pCodEmpresa AND CodigoBarras = vBarras;
    END IF;
    SELECT Codigo, CodigoBarras, Descricao, Embalagem, Valor, Fator, Desconto
      FROM EmbalagemPdv
     WHERE vOk = 1 AND vPronto = 1 AND CodEmpresa = pCodEmpresa AND Descricao >= vDescricao
       AND (Descricao > vDescricao OR Fator > vFator
            OR (Fator = vFator AND (CodigoBarras > vBarras OR (vIncluir = 1 AND CodigoBarras = vBarras))))
     ORDER BY Descricao, Fator, CodigoBarras
     LIMIT vLimite;
  END IF;
END$$

-- ---------------------------------------------------------------------------------------------
-- EmbalagemPdv, the till look-up's list, kept up to date by the triggers of Produto and
-- ProdutoEmbalagem in the transaction that changes them. A barcode is listed once: a packaging
-- that carries a product's own barcode hides that product's own row, whichever product it is.
-- ---------------------------------------------------------------------------------------------

-- The rows of product pCodigo made again from its packagings and its own barcode.
CREATE OR REPLACE PROCEDURE sp_EmbalagemPdvProduto(pCodEmpresa INT, pCodigo INT)
COMMENT 'interno'
BEGIN
  DELETE FROM EmbalagemPdv WHERE CodEmpresa = pCodEmpresa AND Codigo = pCodigo;
  -- REPLACE: a packaging's barcode takes the row of another product's own barcode.
  REPLACE INTO EmbalagemPdv (CodEmpresa, CodigoBarras, Codigo, Descricao, Embalagem, Valor, Fator, Desconto)
  SELECT p.CodEmpresa, e.CodigoBarras, p.Codigo, p.Descricao, e.Embalagem,
         CAST(ROUND(p.PrecoVenda * (100 - e.Desconto) / 100, 4) AS DECIMAL(18,4)), e.Fator, e.Desconto
    FROM Produto p
    JOIN ProdutoEmbalagem e ON e.CodEmpresa = p.CodEmpresa AND e.Produto = p.Codigo
   WHERE p.CodEmpresa = pCodEmpresa AND p.Codigo = pCodigo AND p.Situacao = 'A';
  REPLACE INTO EmbalagemPdv (CodEmpresa, CodigoBarras, Codigo, Descricao, Embalagem, Valor, Fator, Desconto)
  SELECT p.CodEmpresa, p.CodigoBarras, p.Codigo, p.Descricao, p.unidade, p.PrecoVenda, 1, 0
    FROM Produto p
   WHERE p.CodEmpresa = pCodEmpresa AND p.Codigo = pCodigo AND p.Situacao = 'A' AND p.CodigoBarras IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM ProdutoEmbalagem e
                      WHERE e.CodEmpresa = p.CodEmpresa AND e.CodigoBarras = p.CodigoBarras);
END$$

-- A packaging took or left barcode pBarras: the product whose own barcode it is (if any, and other
-- than pFeito, whose rows were just made) has its own row hidden or shown again.
CREATE OR REPLACE PROCEDURE sp_EmbalagemPdvBarras(pCodEmpresa INT, pBarras VARCHAR(50), pFeito INT)
COMMENT 'interno'
BEGIN
  DECLARE vCodigo INT DEFAULT (SELECT Codigo FROM Produto
                                WHERE CodEmpresa = pCodEmpresa AND CodigoBarras = pBarras);
  IF vCodigo IS NOT NULL AND NOT vCodigo <=> pFeito THEN
    CALL sp_EmbalagemPdvProduto(pCodEmpresa, vCodigo);
  END IF;
END$$

-- The whole list made again (every run of db-apply).
CREATE OR REPLACE PROCEDURE sp_RefazerEmbalagemPdv()
COMMENT 'interno'
BEGIN
  START TRANSACTION;
  DELETE FROM EmbalagemPdv;
  INSERT INTO EmbalagemPdv (CodEmpresa, CodigoBarras, Codigo, Descricao, Embalagem, Valor, Fator, Desconto)
  SELECT p.CodEmpresa, e.CodigoBarras, p.Codigo, p.Descricao, e.Embalagem,
         CAST(ROUND(p.PrecoVenda * (100 - e.Desconto) / 100, 4) AS DECIMAL(18,4)), e.Fator, e.Desconto
    FROM ProdutoEmbalagem e
    JOIN Produto p ON p.CodEmpresa = e.CodEmpresa AND p.Codigo = e.Produto
   WHERE p.Situacao = 'A';
  INSERT INTO EmbalagemPdv (CodEmpresa, CodigoBarras, Codigo, Descricao, Embalagem, Valor, Fator, Desconto)
  SELECT p.CodEmpresa, p.CodigoBarras, p.Codigo, p.Descricao, p.unidade, p.PrecoVenda, 1, 0
    FROM Produto p
   WHERE p.Situacao = 'A' AND p.CodigoBarras IS NOT NULL
     AND NOT EXISTS (SELECT 1 FROM ProdutoEmbalagem e
                      WHERE e.CodEmpresa = p.CodEmpresa AND e.CodigoBarras = p.CodigoBarras);
  COMMIT;
END$$

-- A bulk load of a whole catalogue (SET @CargaEmLote = 1, as administrator) leaves the list alone
-- row by row and makes it again once at its end (CALL sp_RefazerEmbalagemPdv()). The program's own
-- user cannot turn the list's upkeep off this way: for its sessions the variable is ignored.
CREATE OR REPLACE TRIGGER tg_Produto_Pdv_Inclusao AFTER INSERT ON Produto FOR EACH ROW
BEGIN
  IF @CargaEmLote IS NULL OR SUBSTRING_INDEX(SESSION_USER(), '@', 1) = 'lumetra' THEN
    CALL sp_EmbalagemPdvProduto(NEW.CodEmpresa, NEW.Codigo);
  END IF;
END$$

-- Only what the list shows: a stock write-off (Quantidade) changes nothing in it. Texts are
-- compared byte by byte, so that a change of letter case or accent is listed too.
CREATE OR REPLACE TRIGGER tg_Produto_Pdv_Alteracao AFTER UPDATE ON Produto FOR EACH ROW
BEGIN
  IF NOT (NEW.CodEmpresa <=> OLD.CodEmpresa AND NEW.Codigo <=> OLD.Codigo
          AND BINARY NEW.Descricao <=> BINARY OLD.Descricao
          AND BINARY NEW.CodigoBarras <=> BINARY OLD.CodigoBarras
          AND BINARY NEW.unidade <=> BINARY OLD.unidade
          AND NEW.Situacao <=> OLD.Situacao AND NEW.PrecoVenda <=> OLD.PrecoVenda) THEN
    IF NOT (NEW.CodEmpresa <=> OLD.CodEmpresa AND NEW.Codigo <=> OLD.Codigo) THEN
      CALL sp_EmbalagemPdvProduto(OLD.CodEmpresa, OLD.Codigo);
    END IF;
    CALL sp_EmbalagemPdvProduto(NEW.CodEmpresa, NEW.Codigo);
  END IF;
END$$

CREATE OR REPLACE TRIGGER tg_Embalagem_Pdv_Inclusao AFTER INSERT ON ProdutoEmbalagem FOR EACH ROW
BEGIN
  IF @CargaEmLote IS NULL OR SUBSTRING_INDEX(SESSION_USER(), '@', 1) = 'lumetra' THEN
    CALL sp_EmbalagemPdvProduto(NEW.CodEmpresa, NEW.Produto);
    CALL sp_EmbalagemPdvBarras(NEW.CodEmpresa, NEW.CodigoBarras, NEW.Produto);
  END IF;
END$$

CREATE OR REPLACE TRIGGER tg_Embalagem_Pdv_Alteracao AFTER UPDATE ON ProdutoEmbalagem FOR EACH ROW
BEGIN
  CALL sp_EmbalagemPdvProduto(NEW.CodEmpresa, NEW.Produto);
  IF NOT (NEW.CodEmpresa <=> OLD.CodEmpresa AND NEW.Produto <=> OLD.Produto) THEN
    CALL sp_EmbalagemPdvProduto(OLD.CodEmpresa, OLD.Produto);
  END IF;
  CALL sp_EmbalagemPdvBarras(OLD.CodEmpresa, OLD.CodigoBarras, NULL);
  CALL sp_EmbalagemPdvBarras(NEW.CodEmpresa, NEW.CodigoBarras, NULL);
END$$

CREATE OR REPLACE TRIGGER tg_Embalagem_Pdv_Exclusao AFTER DELETE ON ProdutoEmbalagem FOR EACH ROW
BEGIN
  CALL sp_EmbalagemPdvProduto(OLD.CodEmpresa, OLD.Produto);
  CALL sp_EmbalagemPdvBarras(OLD.CodEmpresa, OLD.CodigoBarras, OLD.Produto);
END$$

-- Made again whole whenever the procedures are applied, so that it never depends on how it was kept before.
CALL sp_RefazerEmbalagemPdv()$$

-- The till's barcode look-up: product code, price of one unit under the packaging's discount
-- (Valor; the till multiplies it by factor x quantity), picture, description and the packaging
-- factor. No row when the barcode is unknown or its product inactive.
CREATE OR REPLACE PROCEDURE SP_ConsultaProdutoVenda(pCodbarras VARCHAR(255), pCodEmpresa INT, pCodCnpj VARCHAR(18))
BEGIN
  DECLARE vProduto INT DEFAULT NULL;
  DECLARE vFator INT;
  DECLARE vDesconto DECIMAL(18,4);
  DECLARE vEmbalagem VARCHAR(10);
  IF fn_EmpresaValida(pCodEmpresa, pCodCnpj) THEN
    CALL sp_ResolverCodBarras(pCodEmpresa, TRIM(pCodbarras), vProduto, vFator, vDesconto, vEmbalagem);
  END IF;
  SELECT p.Codigo, CAST(ROUND(p.PrecoVenda * (100 - vDesconto) / 100, 4) AS DECIMAL(18,4)) AS Valor,
         p.caminhoImagem,
         p.Descricao, vFator AS fator_conversao, vEmbalagem AS Embalagem, vDesconto AS Desconto,
         p.PrecoVenda
    FROM Produto p
   WHERE p.CodEmpresa = pCodEmpresa AND p.Codigo = vProduto;
END$$
DELIMITER ;
