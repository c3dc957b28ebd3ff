export { Conversation } from './Conversation';
export { decodeRoomId } from './roomModel';
export { linkify } from './linkify';
