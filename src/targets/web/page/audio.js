// The game's sound through an AudioWorklet where the browser has one. SDL's
// browser audio asks the context for a ScriptProcessorNode (deprecated: it
// plays from the main thread, and stutters whenever a frame runs long);
// here it gets a stand-in that plays from the audio thread instead. The
// mix is still made by the program on the main thread, a buffer at a time,
// but ahead of need: the worklet keeps a few buffers queued and asks for
// the next one as it starts on one. Where the worklet cannot start, the
// stand-in hands over to the browser's own ScriptProcessorNode.
//   Module.slowmoAudio  {kind: 'worklet' | 'script-processor' | 'starting', buffers handed over,
//                       sounding: how many of them were not silent}
(function () {
  var Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  var original = Context.prototype.createScriptProcessor;
  var state = { kind: 'none', buffers: 0, sounding: 0 };
  var report = function () { if (window.Module) Module.slowmoAudio = state; };

  // Runs on the audio thread: plays the queued buffers, silence when none.
  var processor = function () {
    class Output extends AudioWorkletProcessor {
      constructor() {
        super();
        this.queue = [];
        this.offset = 0;
        this.asked = 0;
        this.port.onmessage = (e) => {
          this.asked--;
          this.queue.push(e.data);
        };
      }
      process(inputs, outputs) {
        const out = outputs[0], frames = out[0].length;
        let written = 0;
        while (written < frames && this.queue.length) {
          const chunk = this.queue[0], n = Math.min(frames - written, chunk[0].length - this.offset);
          for (let c = 0; c < out.length; ++c) {
            out[c].set(chunk[Math.min(c, chunk.length - 1)].subarray(this.offset, this.offset + n), written);
          }
          written += n;
          this.offset += n;
          if (this.offset >= chunk[0].length) {
            this.queue.shift();
            this.offset = 0;
          }
        }
        for (const channel of out) channel.fill(0, written);
        // Three buffers ahead: a frame of the page may run long.
        while (this.queue.length + this.asked < 3) {
          this.asked++;
          this.port.postMessage(0);
        }
        return true;
      }
    }
    registerProcessor('slowmo-output', Output);
  };
  var moduleUrl = null;
  var workletModule = function () {
    if (!moduleUrl) {
      var source = '(' + processor.toString() + ')();';
      moduleUrl = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
    }
    return moduleUrl;
  };
  var added = new Map();
  var addModule = function (context) {
    if (!added.has(context)) added.set(context, context.audioWorklet.addModule(workletModule()));
    return added.get(context);
  };

  // What SDL uses of a ScriptProcessorNode: onaudioprocess (handed an
  // event whose outputBuffer it fills), connect and disconnect.
  var StandIn = function (context, size, channels) {
    var self = this;
    this.onaudioprocess = null;
    this.target = null;
    this.node = null;
    this.gone = false;
    state.kind = 'starting';
    report();
    var fill = function () {
      var data = [];
      for (var c = 0; c < channels; ++c) data.push(new Float32Array(size));
      var buffer = {
        numberOfChannels: channels, length: size, sampleRate: context.sampleRate,
        duration: size / context.sampleRate, getChannelData: function (c) { return data[c]; },
      };
      if (self.onaudioprocess) self.onaudioprocess({ outputBuffer: buffer, playbackTime: context.currentTime });
      state.buffers++;
      if (data[0].some(function (x) { return x !== 0; })) state.sounding++;
      return data;
    };
    addModule(context).then(function () {
      if (self.gone) return;
      self.node = new AudioWorkletNode(context, 'slowmo-output',
        { numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [channels] });
      self.node.port.onmessage = function () {
        var data = fill();
        self.node.port.postMessage(data, data.map(function (d) { return d.buffer; }));
      };
      if (self.target) self.node.connect(self.target);
      state.kind = 'worklet';
      report();
    }).catch(function (why) {
      console.warn('Slowmo Arena: no audio worklet (' + why + '); the sound plays from the page');
      if (self.gone) return;
      self.node = original.call(context, size, 0, channels);
      self.node.onaudioprocess = function (e) { if (self.onaudioprocess) self.onaudioprocess(e); };
      if (self.target) self.node.connect(self.target);
      state.kind = 'script-processor';
      report();
    });
  };
  StandIn.prototype.connect = function (target) {
    this.target = target;
    if (this.node) this.node.connect(target);
  };
  StandIn.prototype.disconnect = function () {
    this.gone = true;
    if (this.node) this.node.disconnect();
  };

  if (!original) return;

  // The context and its worklet are made while the program downloads (the
  // page has nothing else to do then) instead of in the program's start;
  // SDL takes a context it finds (page.js hands this one over). Like SDL's
  // own, it stays suspended until the first touch or click.
  try {
    var early = window.slowmoAudioContext = new Context();
    var resume = function () { if (early.state === 'suspended') early.resume().catch(function () {}); };
    ['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function (type) {
      document.addEventListener(type, resume, { capture: true, passive: true });
    });
    if (typeof AudioWorkletNode === 'function' && window.slowmoAudioContext.audioWorklet) {
      addModule(window.slowmoAudioContext).catch(function () {});
    }
  } catch (e) {
    window.slowmoAudioContext = undefined;
  }
  Context.prototype.createScriptProcessor = function (size, inputs, outputs) {
    // Only the output SDL opens; a capture keeps the browser's node.
    if (inputs || typeof AudioWorkletNode !== 'function' || !this.audioWorklet) {
      if (!inputs) {
        state.kind = 'script-processor';
        report();
      }
      return original.apply(this, arguments);
    }
    return new StandIn(this, size || 1024, outputs || 1);
  };
})();
