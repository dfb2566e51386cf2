-- Demonstration catalogue of company 1: suppliers, two staff members and the products of a small
-- grocery, each sold by the unit ("UN", factor 1) and some also by the box ("CX", 12 units, own
-- barcode, 5 % off), with their opening stock booked in the ledger.
-- Safe to run again: every row is added only when its natural key (CNPJ, CPF, barcode) is not
-- there yet, so changes made in the program are kept.

-- Suppliers (by CNPJ).
INSERT INTO Fornecedor (CodEmpresa, Razao, NomeFantazia, Cnpj, InscricaoEstadual, Telefone, Email,
                        Endereco, Numero, Complemento, Bairro, Cidade, Estado, Cep, Pais,
                        RegimeTributario, DataCadastro)
SELECT 1, d.Razao, d.Fantasia, d.Cnpj, d.IE, d.Fone, d.Email, d.Endereco, d.Numero, '', d.Bairro,
       d.Cidade, 'SP', d.Cep, 'BRASIL', d.Regime, CURDATE()
  FROM (SELECT 'DISTRIBUIDORA ALIMENTAR PAULISTA LTDA' AS Razao, 'DIST. PAULISTA' AS Fantasia,
               '45.723.174/0001-10' AS Cnpj, '244.569.871.110' AS IE, '(19) 3241-8800' AS Fone,
               'vendas@distpaulista.com.br' AS Email, 'AV. JOHN BOYD DUNLOP' AS Endereco, 3900 AS Numero,
               'JARDIM IPAUSSURAMA' AS Bairro, 'CAMPINAS' AS Cidade, '13060-905' AS Cep,
               'LUCRO PRESUMIDO' AS Regime
        UNION ALL
        SELECT 'LATICINIOS SERRA VERDE S.A.', 'SERRA VERDE', '11.444.777/0001-61', '412.087.356.119',
               '(35) 3471-2200', 'pedidos@serraverde.com.br', 'RODOVIA MG 290 KM 12', 0,
               'ZONA RURAL', 'ANDRADAS', '37795-000', 'LUCRO REAL'
        UNION ALL
        SELECT 'ATACADO LIMPA BEM COMERCIO LTDA', 'LIMPA BEM', '22.555.888/0001-61', '796.341.228.117',
               '(11) 4332-9100', 'comercial@limpabem.com.br', 'RUA DOS ANDRADAS', 1200,
               'CENTRO', 'SANTO ANDRE', '09015-000', 'SIMPLES NACIONAL') d
 WHERE NOT EXISTS (SELECT 1 FROM Fornecedor f WHERE f.CodEmpresa = 1 AND f.Cnpj = d.Cnpj);

-- Staff (by CPF), linked to the demo users "gerente" (1) and "caixa" (2) when these exist.
INSERT INTO Vendedor (CodEmpresa, Nome, Codlogin, Cargo, Fone, Cadastro, Nascimento, CPF, RG, Sexo,
                      Email, Endereco, Numero, Bairro, Cidade, Estado, Cep, Pais, DataAdmissao,
                      Salario, Departamento, TipoContrato, JornadaTrabalho, NumeroCTPS, SerieCTPS, Status)
SELECT 1, d.Nome, (SELECT u.Codigo FROM Usuario u WHERE u.CodEmpresa = 1 AND u.Nome = d.Login),
       d.Cargo, d.Fone, CURDATE(), d.Nascimento, d.CPF, d.RG, d.Sexo, d.Email, d.Endereco, d.Numero,
       d.Bairro, 'CAMPINAS', 'SP', d.Cep, 'BRASIL', d.Admissao, d.Salario, d.Departamento, 'CLT',
       '44 HORAS SEMANAIS', d.Ctps, d.Serie, 'ATIVO'
  FROM (SELECT 'MARIA APARECIDA DOS SANTOS' AS Nome, 'gerente' AS Login, 'GERENTE' AS Cargo,
               '19991234567' AS Fone, '1982-04-17' AS Nascimento, '529.982.247-25' AS CPF,
               '32.456.789-1' AS RG, 'F' AS Sexo, 'maria.santos@bompreco.com.br' AS Email,
               'RUA BARAO DE JAGUARA' AS Endereco, 1020 AS Numero, 'CENTRO' AS Bairro,
               '13015-002' AS Cep, '2015-03-02' AS Admissao, 4200.00 AS Salario,
               'ADMINISTRACAO' AS Departamento, '1234567' AS Ctps, '0012' AS Serie
        UNION ALL
        SELECT 'JOAO PEDRO OLIVEIRA', 'caixa', 'OPERADOR DE CAIXA', '19987654321', '1999-11-05',
               '153.509.460-56', '45.678.912-3', 'M', 'joao.oliveira@bompreco.com.br',
               'RUA PADRE VIEIRA', 455, 'BOSQUE', '13015-301', '2022-08-01', 1850.00,
               'FRENTE DE LOJA', '7654321', '0034') d
 WHERE NOT EXISTS (SELECT 1 FROM Vendedor v WHERE v.CodEmpresa = 1 AND v.CPF = d.CPF);

-- Products (by their unit barcode). Sale price = cost + margin, derived by the database.
CREATE TEMPORARY TABLE demo_produto (
  Barras     VARCHAR(50),
  Descricao  VARCHAR(150),
  Ncm        VARCHAR(20),
  Cest       VARCHAR(20),
  Custo      DECIMAL(18,4),
  Margem     DECIMAL(18,4),
  Categoria  VARCHAR(100),
  Fornecedor VARCHAR(20),
  Estoque    INT,
  Prateleira INT,
  BarrasCx   VARCHAR(50)
);
INSERT INTO demo_produto VALUES
  ('7891000100011', 'ARROZ BRANCO TIPO 1 5KG',              '10063021', '',          19.90, 30, 'MERCEARIA', '45.723.174/0001-10', 40, 1, NULL),
  ('7891000100028', 'FEIJAO CARIOCA TIPO 1 1KG',            '07133319', '',           6.20, 35, 'MERCEARIA', '45.723.174/0001-10', 60, 1, '7891000200025'),
  ('7891000100035', 'ACUCAR REFINADO 1KG',                  '17019900', '1710000',    3.80, 40, 'MERCEARIA', '45.723.174/0001-10', 72, 1, '7891000200032'),
  ('7891000100042', 'CAFE TORRADO E MOIDO TRADICIONAL 500G', '09012100', '',          14.50, 35, 'MERCEARIA', '45.723.174/0001-10', 30, 2, NULL),
  ('7891000100059', 'OLEO DE SOJA 900ML',                   '15079011', '',           6.90, 30, 'MERCEARIA', '45.723.174/0001-10', 48, 2, '7891000200056'),
  ('7891000100066', 'LEITE UHT INTEGRAL 1L',                '04012010', '1700100',    4.29, 35, 'LATICINIOS', '11.444.777/0001-61', 96, 3, '7891000200063'),
  ('7891000100073', 'MACARRAO ESPAGUETE 500G',              '19021900', '1704900',    3.49, 45, 'MERCEARIA', '45.723.174/0001-10', 50, 2, NULL),
  ('7891000100080', 'REFRIGERANTE COLA 2L',                 '22021000', '0300700',    7.20, 40, 'BEBIDAS',   '45.723.174/0001-10', 36, 4, NULL),
  ('7891000100097', 'SABAO EM PO MULTIACAO 1KG',            '34022000', '1100300',    9.90, 40, 'LIMPEZA',   '22.555.888/0001-61', 24, 5, NULL),
  ('7891000100103', 'PAPEL HIGIENICO FOLHA DUPLA 4 ROLOS',  '48181000', '',           5.60, 45, 'HIGIENE',   '22.555.888/0001-61', 30, 5, NULL),
  ('7891000100110', 'AGUA MINERAL SEM GAS 500ML',           '22011000', '0300400',    0.95, 110, 'BEBIDAS',  '45.723.174/0001-10', 120, 4, '7891000200117');

INSERT INTO Produto (CodEmpresa, Descricao, CodigoBarras, unidade, Situacao, Quantidade, Custo, Margem,
                     CodFornec, Prateleira, Maximo, Minimo, Categoria, DataUltCompra, DataCadastro,
                     DataAtualizacao, ncm, CEST, csosn, cfop, CST)
SELECT 1, d.Descricao, d.Barras, 'UN', 'A', d.Estoque, d.Custo, d.Margem,
       (SELECT f.Codigo FROM Fornecedor f WHERE f.CodEmpresa = 1 AND f.Cnpj = d.Fornecedor),
       d.Prateleira, d.Estoque * 3, CEIL(d.Estoque / 4), d.Categoria, CURDATE(), CURDATE(), NOW(),
       d.Ncm, d.Cest, '102', 5102, '00'
  FROM demo_produto d
 WHERE NOT EXISTS (SELECT 1 FROM Produto p WHERE p.CodEmpresa = 1 AND p.CodigoBarras = d.Barras)
   AND NOT EXISTS (SELECT 1 FROM ProdutoEmbalagem e WHERE e.CodEmpresa = 1 AND e.CodigoBarras = d.Barras);

-- The opening stock of each product created above, in the ledger.
INSERT INTO Kardex (CodEmpresa, Produto, CodigoBarras, Tipo, Quantidade, Motivo, Usuario)
SELECT 1, p.Codigo, p.CodigoBarras, 'I', p.Quantidade, 'Estoque inicial', 'demonstração'
  FROM Produto p
  JOIN demo_produto d ON p.CodEmpresa = 1 AND p.CodigoBarras = d.Barras
 WHERE p.Quantidade > 0
   AND NOT EXISTS (SELECT 1 FROM Kardex k WHERE k.CodEmpresa = 1 AND k.Produto = p.Codigo);

-- Unit packagings (the product's barcode) and boxes of 12 at 5 % off.
INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto)
SELECT 1, p.Codigo, 'UN', 1, d.Barras, 0
  FROM demo_produto d
  JOIN Produto p ON p.CodEmpresa = 1 AND p.CodigoBarras = d.Barras
 WHERE NOT EXISTS (SELECT 1 FROM ProdutoEmbalagem e WHERE e.CodEmpresa = 1 AND e.CodigoBarras = d.Barras);

INSERT INTO ProdutoEmbalagem (CodEmpresa, Produto, Embalagem, Fator, CodigoBarras, Desconto)
SELECT 1, p.Codigo, 'CX', 12, d.BarrasCx, 5
  FROM demo_produto d
  JOIN Produto p ON p.CodEmpresa = 1 AND p.CodigoBarras = d.Barras
 WHERE d.BarrasCx IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM ProdutoEmbalagem e WHERE e.CodEmpresa = 1 AND e.CodigoBarras = d.BarrasCx)
   AND NOT EXISTS (SELECT 1 FROM Produto o WHERE o.CodEmpresa = 1 AND o.CodigoBarras = d.BarrasCx);

DROP TEMPORARY TABLE demo_produto;
