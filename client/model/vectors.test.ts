// The shared vectors in fixtures/vectors are what other implementations of
// these rules are checked against; they must match what the rules give now.
// After a deliberate change of a rule: node bench/run.mjs fixtures/vectors/generate.ts
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { buildVectors } from '../../fixtures/vectors/generate';

describe('shared rule vectors', () => {
  const built = buildVectors();
  it.each(Object.keys(built))('%s matches the rules', (file) => {
    const committed = JSON.parse(readFileSync(new URL(`../../fixtures/vectors/${file}`, import.meta.url), 'utf8'));
    expect(committed).toEqual(JSON.parse(built[file]));
  });
});
