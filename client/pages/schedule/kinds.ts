/** Schedule item kinds in the order the editor's "Type" select offers them. */
export const SCHEDULE_KIND_LABELS: Record<string, string> = {
  run: 'Run Sheet',
  meeting: 'Meeting',
  rehearsal: 'Rehearsal',
  vendor: 'Vendor Appointment',
  payment: 'Payment',
  inspection: 'Inspection',
};

export function kindLabel(kind: string | null | undefined): string {
  return SCHEDULE_KIND_LABELS[kind ?? 'run'] ?? kind ?? '';
}
