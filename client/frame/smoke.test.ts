import { test, expect } from 'vitest';
test('zone is fixed', () => expect(new Date(0).getHours()).toBe(0));
