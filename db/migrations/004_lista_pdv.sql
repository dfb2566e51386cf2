-- The till's product look-up lists every sellable barcode of the company at once, by description.
-- Building that list from Produto and ProdutoEmbalagem (a join, a union with the products' own
-- barcodes and a sort of every row) took more than a second with 100,000 products, every time the
-- look-up opened. EmbalagemPdv holds the list ready, one row per sellable barcode, in the order it
-- is shown: the triggers of Produto and ProdutoEmbalagem keep it up to date inside the transaction
-- that changes them (db/procedures/produtos.sql), and every run of db-apply rebuilds it whole.
--  * a packaging of an active product: its barcode, unit name, factor, discount, and the price of
--    one unit under that discount (Valor);
--  * an active product's own barcode that no packaging of the company carries: unit name from the
--    product, factor 1, no discount, the product's price.
CREATE TABLE IF NOT EXISTS EmbalagemPdv (
  CodEmpresa    INT           NOT NULL,
  CodigoBarras  VARCHAR(50)   NOT NULL,
  Codigo        INT           NOT NULL,
  Descricao     VARCHAR(150)  NOT NULL,
  Embalagem     VARCHAR(10)   NOT NULL,
  Valor         DECIMAL(18,4) NOT NULL,
  Fator         INT           NOT NULL,
  Desconto      DECIMAL(18,4) NOT NULL,
  PRIMARY KEY (CodEmpresa, CodigoBarras),
  KEY ix_EmbalagemPdv_Produto (CodEmpresa, Codigo),
  -- the list in its order, read from the index alone
  KEY ix_EmbalagemPdv_Lista (CodEmpresa, Descricao, Fator, CodigoBarras, Codigo, Embalagem, Valor, Desconto),
  CONSTRAINT fk_EmbalagemPdv_Produto FOREIGN KEY (CodEmpresa, Codigo) REFERENCES Produto (CodEmpresa, Codigo)
    ON DELETE CASCADE
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
