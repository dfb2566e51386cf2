-- Several database servers (a Galera cluster): a row lock taken on one server is not seen by the
-- others, and only rows written take part in the check every commit passes against the other
-- servers' commits. A payment reads the register's open shift and closing writes it: the payment
-- therefore writes the shift row too (one more booking counted), so that a payment and the closing
-- of its shift committed on two servers at once cannot both stand (the later one is refused, and
-- repeated, with the shift as the first one left it).
ALTER TABLE MovimentoCaixa
  ADD COLUMN IF NOT EXISTS Lancamentos INT NOT NULL DEFAULT 0;
