import { describe, expect, it } from 'vitest';
import { activitySave } from './activitySave';

describe('saving an activity', () => {
  const existing = {
    id: 'ac1',
    title: ' Food ',
    icon: '🍽',
    description: 'd',
    memberIds: ['u2'],
    ownerId: 'u1',
    order: 0,
  };

  it('a lead patches the owner too, as null when it was cleared', () => {
    expect(activitySave({ ...existing, ownerId: undefined }, true, 3)).toEqual({
      op: 'patch',
      id: 'ac1',
      data: { title: ' Food ', icon: '🍽', description: 'd', memberIds: ['u2'], ownerId: null },
    });
  });

  it('a non-lead owner never touches the owner or the order', () => {
    const save = activitySave({ ...existing, ownerId: 'someone' }, false, 3);
    expect(save.op === 'patch' && save.data).toEqual({
      title: ' Food ',
      icon: '🍽',
      description: 'd',
      memberIds: ['u2'],
    });
  });

  it('a new activity goes last', () => {
    expect(activitySave({ title: 'Music', icon: '📌' }, true, 3)).toEqual({
      op: 'put',
      data: { title: 'Music', icon: '📌', order: 3 },
    });
  });
});
