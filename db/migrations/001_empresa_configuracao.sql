-- Companies and installation-wide settings.
CREATE TABLE IF NOT EXISTS Empresa (
  Codigo       INT          NOT NULL PRIMARY KEY,
  Cnpj         VARCHAR(18)  NOT NULL,
  RazaoSocial  VARCHAR(120) NOT NULL,
  NomeFantasia VARCHAR(120) NOT NULL DEFAULT '',
  Endereco     VARCHAR(120) NOT NULL DEFAULT '',
  Numero       VARCHAR(10)  NOT NULL DEFAULT '',
  Bairro       VARCHAR(60)  NOT NULL DEFAULT '',
  Cidade       VARCHAR(60)  NOT NULL DEFAULT '',
  Uf           CHAR(2)      NOT NULL DEFAULT '',
  Cep          VARCHAR(9)   NOT NULL DEFAULT '',
  Telefone     VARCHAR(20)  NOT NULL DEFAULT '',
  Estatus      VARCHAR(10)  NOT NULL DEFAULT 'ATIVO',
  UNIQUE KEY uq_Empresa_Cnpj (Codigo, Cnpj)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Installation-wide values read by the procedures (PrefixoSenha: the password-hash prefix).
CREATE TABLE IF NOT EXISTS Configuracao (
  Chave VARCHAR(60)  NOT NULL PRIMARY KEY,
  Valor VARCHAR(255) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
