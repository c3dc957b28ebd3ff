// The risk register's tables and order.
import type { RiskLevel, RiskRecord, RiskStatus } from '../../model';

export const RISK_LEVEL_IDS: readonly RiskLevel[] = ['low', 'medium', 'high'];
export const RISK_STATUSES: readonly RiskStatus[] = ['monitoring', 'mitigated', 'occurred', 'closed'];
const RISK_LEVELS: Readonly<Record<RiskLevel, number>> = { low: 1, medium: 2, high: 3 };

export function newRisk(): Partial<RiskRecord> {
  return { title: '', probability: 'medium', impact: 'medium', status: 'monitoring' };
}

/** Impact times probability: 1, 2, 3, 4, 6 or 9 (an unknown level counts as 0). */
export function riskScore(r: Pick<RiskRecord, 'impact' | 'probability'>): number {
  return (RISK_LEVELS[r.impact as RiskLevel] ?? 0) * (RISK_LEVELS[r.probability as RiskLevel] ?? 0);
}

export function riskGlyph(score: number): string {
  return score >= 6 ? '🔴' : score >= 3 ? '🟡' : '🟢';
}

/** Highest score first; equal scores keep the collection's order. */
export function byScore(risks: RiskRecord[]): RiskRecord[] {
  return risks
    .map((r) => ({ r, score: riskScore(r) }))
    .sort((a, b) => b.score - a.score)
    .map(({ r }) => r);
}
