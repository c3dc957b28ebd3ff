// The version the build stamps in, read from the same file the build reads.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

export const VERSION = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../VERSION'), 'utf8').trim();
